#include "scene/usdtools/PathUtils.h"

#include "platform/usd/ArResolver.h"

#include <cctype>

namespace Ptv::USDTools {

SdfPath remapPath(const SdfPath& path, const SdfPath& oldRoot, const SdfPath& newRoot)
{
    const SdfPath relative = path.MakeRelativePath(oldRoot);
    const SdfPath& target = newRoot.IsEmpty() ? SdfPath::AbsoluteRootPath() : newRoot;
    return target.AppendPath(relative);
}

SdfPath rerootPath(const SdfPath& oldRoot, const SdfPath& newRoot, const SdfPath& path)
{
    return remapPath(path, oldRoot, newRoot);
}

SdfPath rerootPathBack(const SdfPath& oldRoot, const SdfPath& newRoot, const SdfPath& path)
{
    return remapPath(path, newRoot, oldRoot);
}

SdfPath rerootPathOntoPrim(const SdfPath& root, const UsdObject& object, const SdfPath& path)
{
    if (!object.IsValid())
        return path;
    return remapPath(path, root, object.GetPath());
}

SdfPath rerootPathFromPrim(const SdfPath& root, const UsdObject& object, const SdfPath& path)
{
    if (!object.IsValid())
        return path;
    return remapPath(path, object.GetPath(), root);
}

SdfPath appendPathBelowRoot(const SdfPath& base, const SdfPath& path)
{
    const std::string& text = path.GetString();
    const bool absolute = !text.empty() && text[0] == '/';
    const size_t slash = text.find('/', absolute ? 1 : 0);
    std::string tail;
    if (slash != std::string::npos)
        tail = text.substr(slash + 1);
    else if (absolute)
        tail = text.substr(1);
    else
        tail = text;
    return base.AppendPath(SdfPath(tail));
}

SdfPath appendChildPath(const SdfPath& parent, const std::string& name)
{
    return parent.AppendChild(TfToken(name));
}

SdfPath appendChildPath(const SdfPath& parent, const TfToken& name)
{
    return parent.AppendChild(name);
}

bool isDescendantPath(const SdfPath& path, const SdfPath& ancestor)
{
    if (path.IsEmpty() || ancestor.IsEmpty())
        return false;
    const std::string& text = path.GetString();
    const std::string& prefix = ancestor.GetString();
    if (prefix.size() >= text.size())
        return false;
    if (text[prefix.size()] != '/')
        return false;
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isSameOrDescendantPath(const SdfPath& path, const SdfPath& ancestor)
{
    if (path == ancestor)
        return true;
    return isDescendantPath(path, ancestor);
}

bool isValidIdentifier(const std::string& name)
{
    return SdfPath::IsValidIdentifier(name);
}

std::string makeValidIdentifier(std::string name)
{
    // Bytes are tested as unsigned values: isalnum of a negative char (the
    // bytes of UTF-8 characters) is undefined.
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !std::isalnum(byte))
            c = '_';
    }
    return name;
}

void forAllAncestorPaths(const SdfPath& path, const std::function<void(const SdfPath&)>& function)
{
    if (path.IsEmpty() || path.IsAbsoluteRootPath() || !path.IsAbsolutePath())
        return;
    for (SdfPath parent = path.GetParentPath(); !parent.IsEmpty(); parent = parent.GetParentPath())
        function(parent);
}

std::string getResolvedAssetPath(const SdfAssetPath& assetPath)
{
    if (!assetPath.GetResolvedPath().empty())
        return assetPath.GetResolvedPath();
    return ArGetResolver().Resolve(assetPath.GetAssetPath()).GetPathString();
}

} // namespace Ptv::USDTools
