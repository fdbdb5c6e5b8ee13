#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rsdk {
class IType_texture;
}

namespace Ptv::IRay {

class MDLTextureReference;

/// The name of a module file for an import: its display path below the
/// placeholder root "${shader}" (which stands for whichever search path
/// holds the file) and its database name.
struct MDLModuleLocation
{
    std::string path;
    std::string databaseName;

    MDLModuleLocation() = default;
    /// From a root and a path relative to it: an "axf" file is named
    /// "mdl::axf::" + the identifier of its base name, any other file after
    /// its relative path without extension, "/" becoming "::".
    MDLModuleLocation(const std::string& root, const std::string& relativePath);
    /// From a database name alone; the path stays empty.
    static MDLModuleLocation fromDatabaseName(const std::string& databaseName);
};

/// The location of a module file relative to the first search path that
/// holds it ('\' read as '/'); a path beginning "${shader}" is relative
/// already; a file outside every search path is named after its whole
/// path.
MDLModuleLocation toModuleLocation(const std::string& path, const std::vector<std::string>& searchPaths);
/// The text as an MDL identifier: a first character that is no ASCII
/// letter becomes 'X', any further one that is no ASCII letter, digit or
/// '_' becomes '_'.
std::string toMDLIdentifier(const std::string& text);
/// An empty texture reference of the renderer type's shape (1, 2 and 3
/// kept, anything else 2D), modifier none.
std::shared_ptr<MDLTextureReference> convertITypeTexture(const rsdk::IType_texture* type);
/// The same under the name the value conversion uses.
inline std::shared_ptr<MDLTextureReference> createEmptyTextureReference(const rsdk::IType_texture* type)
{
    return convertITypeTexture(type);
}

} // namespace Ptv::IRay
