/*
 * Turns file paths into the display path and database name an import needs, and turns free text
 * and renderer texture types into their MDL counterparts. toModuleLocation cuts a path down to the
 * part below a search path and hands it to the constructor, which derives the database name from
 * that part alone; the root only shows up in the display path. The functions share no mutable
 * state, so call order does not matter.
 */
#include "iray/modules/MDLModuleLocation.h"

#include "iray/modules/MDLFiles.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTextureReference.h"
#include "platform/rsdk/Types.h"

#include <QFileInfo>

namespace Ptv::IRay {

namespace {

constexpr const char* ShaderRoot = "${shader}";

// Range tests keep the answer independent of the C locale and well defined for negative char
// values; no byte of a multi-byte UTF-8 character counts as a letter.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string withSlashes(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::string asciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

MDLModuleLocation::MDLModuleLocation(const std::string& root, const std::string& relativePath)
{
    path = root;
    if (!relativePath.empty())
        path += (root.empty() ? "" : "/") + relativePath;
    const std::string extension = asciiLower(getFileExtension(relativePath));
    if (extension == "axf") {
        // baseName drops the folders and stops at the first dot: "cars/red.v2.axf" gives "red",
        // hence "mdl::axf::red".
        const std::string baseName = QFileInfo(QString::fromStdString(relativePath)).baseName().toStdString();
        databaseName = toMDLDatabaseName("mdl::axf::" + toMDLIdentifier(baseName));
        return;
    }
    std::string name = relativePath;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    std::string qualified;
    // "nvidia/core.mdl" has lost its extension by now and becomes "nvidia::core".
    for (char c : name) {
        if (c == '/')
            qualified += "::";
        else
            qualified += c;
    }
    databaseName = toMDLDatabaseName(qualified);
}

MDLModuleLocation MDLModuleLocation::fromDatabaseName(const std::string& databaseName)
{
    MDLModuleLocation location;
    location.databaseName = databaseName;
    return location;
}

MDLModuleLocation toModuleLocation(const std::string& path, const std::vector<std::string>& searchPaths)
{
    const std::string root(ShaderRoot);
    if (path.compare(0, root.size(), root) == 0) {
        std::string relative = path.substr(root.size());
        // The constructor puts its own slash after the root, so "${shader}/base.mdl" must shrink
        // to "base.mdl" to avoid a doubled one.
        if (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        return MDLModuleLocation(root, relative);
    }
    const std::string normalised = withSlashes(path);
    for (const std::string& searchPath : searchPaths) {
        std::string prefix = withSlashes(searchPath);
        // The closing slash makes the match end at a folder border; without it "C:/mdl" would also
        // claim "C:/mdl2/a.mdl".
        if (prefix.empty() || prefix.back() != '/')
            prefix += '/';
        if (normalised.compare(0, prefix.size(), prefix) == 0)
            return MDLModuleLocation(root, normalised.substr(prefix.size()));
    }
    return MDLModuleLocation(root, normalised);
}

std::string toMDLIdentifier(const std::string& text)
{
    std::string identifier = text;
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        const char c = identifier[i];
        // Characters are replaced, never inserted, so the length stays: "2-tone" becomes "X_tone",
        // and an empty text stays empty.
        if (i == 0) {
            if (!isAsciiLetter(c))
                identifier[i] = 'X';
        } else if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') {
            identifier[i] = '_';
        }
    }
    return identifier;
}

std::shared_ptr<MDLTextureReference> convertITypeTexture(const rsdk::IType_texture* type)
{
    std::int32_t shape = type ? type->get_shape() : 0;
    if (shape < 1 || shape > 3)
        shape = 0;
    return MDLTextureReference::create(shape, Type::None);
}

} // namespace Ptv::IRay
