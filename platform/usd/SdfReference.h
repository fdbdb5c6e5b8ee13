#pragma once

#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/VtDictionary.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Ptv::Usd {

/// A reference arc: the identifier of a layer (empty for the referencing
/// layer stack itself), the prim it aims at (empty for that layer's default
/// prim), an offset and custom data.
class SdfReference
{
public:
    explicit SdfReference(std::string assetPath = std::string(), SdfPath primPath = SdfPath(),
                          SdfLayerOffset layerOffset = SdfLayerOffset(), VtDictionary customData = VtDictionary())
        : m_assetPath(std::move(assetPath))
        , m_primPath(std::move(primPath))
        , m_layerOffset(layerOffset)
        , m_customData(std::move(customData))
    {
    }

    const std::string& GetAssetPath() const { return m_assetPath; }
    const SdfPath& GetPrimPath() const { return m_primPath; }
    const SdfLayerOffset& GetLayerOffset() const { return m_layerOffset; }
    const VtDictionary& GetCustomData() const { return m_customData; }
    void SetAssetPath(const std::string& assetPath) { m_assetPath = assetPath; }
    void SetPrimPath(const SdfPath& primPath) { m_primPath = primPath; }
    void SetLayerOffset(const SdfLayerOffset& offset) { m_layerOffset = offset; }
    void SetCustomData(const VtDictionary& customData) { m_customData = customData; }
    bool IsInternal() const { return m_assetPath.empty(); }

    /// A hash that equal arcs share.
    size_t GetHash() const
    {
        return (std::hash<std::string>()(m_assetPath) * 31 + m_primPath.GetHash()) * 31 + m_layerOffset.GetHash();
    }

    friend bool operator==(const SdfReference& a, const SdfReference& b)
    {
        return a.m_assetPath == b.m_assetPath && a.m_primPath == b.m_primPath && a.m_layerOffset == b.m_layerOffset
            && a.m_customData == b.m_customData;
    }
    friend bool operator!=(const SdfReference& a, const SdfReference& b) { return !(a == b); }

private:
    std::string m_assetPath;
    SdfPath m_primPath;
    SdfLayerOffset m_layerOffset;
    VtDictionary m_customData;
};

} // namespace Ptv::Usd
