#pragma once

#include <string>
#include <utility>

// The USD stand-in of platform/usd declares every class it offers in the
// namespace Ptv::Usd; scene code pulls it in with a using-directive.
namespace Ptv::Usd {

/// A reference to an asset (a texture, a layer) as a USD attribute holds it:
/// the path as authored and the path the resolver turned it into. Two asset
/// paths are equal when both texts are.
class SdfAssetPath
{
public:
    SdfAssetPath() = default;
    explicit SdfAssetPath(std::string assetPath)
        : m_assetPath(std::move(assetPath))
    {
    }
    SdfAssetPath(std::string assetPath, std::string resolvedPath)
        : m_assetPath(std::move(assetPath))
        , m_resolvedPath(std::move(resolvedPath))
    {
    }

    const std::string& GetAssetPath() const { return m_assetPath; }
    const std::string& GetResolvedPath() const { return m_resolvedPath; }

    friend bool operator==(const SdfAssetPath& a, const SdfAssetPath& b)
    {
        return a.m_assetPath == b.m_assetPath && a.m_resolvedPath == b.m_resolvedPath;
    }
    friend bool operator!=(const SdfAssetPath& a, const SdfAssetPath& b) { return !(a == b); }

private:
    std::string m_assetPath;
    std::string m_resolvedPath;
};

} // namespace Ptv::Usd
