/*
 * Holds a payload arc as a plain value of asset path, prim path and layer offset. Equality and the
 * hash both read these three members, so arcs are compared and filed by content. The setters
 * change that content, so an arc must not be altered while it is a key in a hashed container.
 */
#pragma once

#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfPath.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Ptv::Usd {

/// A payload arc: like a reference, composed only while loaded.
class SdfPayload
{
public:
    explicit SdfPayload(std::string assetPath = std::string(), SdfPath primPath = SdfPath(),
                        SdfLayerOffset layerOffset = SdfLayerOffset())
        : m_assetPath(std::move(assetPath))
        , m_primPath(std::move(primPath))
        , m_layerOffset(layerOffset)
    {
    }

    const std::string& GetAssetPath() const { return m_assetPath; }
    const SdfPath& GetPrimPath() const { return m_primPath; }
    const SdfLayerOffset& GetLayerOffset() const { return m_layerOffset; }
    void SetAssetPath(const std::string& assetPath) { m_assetPath = assetPath; }
    void SetPrimPath(const SdfPath& primPath) { m_primPath = primPath; }
    void SetLayerOffset(const SdfLayerOffset& offset) { m_layerOffset = offset; }

    /// A hash that equal arcs share.
    size_t GetHash() const
    {
        // Works out as asset * 961 + prim * 31 + offset, wrapping in size_t; an empty prim path
        // adds 0. A member added here must also be compared in operator==, or equal arcs could
        // hash apart.
        return (std::hash<std::string>()(m_assetPath) * 31 + m_primPath.GetHash()) * 31 + m_layerOffset.GetHash();
    }

    friend bool operator==(const SdfPayload& a, const SdfPayload& b)
    {
        return a.m_assetPath == b.m_assetPath && a.m_primPath == b.m_primPath && a.m_layerOffset == b.m_layerOffset;
    }
    friend bool operator!=(const SdfPayload& a, const SdfPayload& b) { return !(a == b); }

private:
    std::string m_assetPath;
    SdfPath m_primPath;
    SdfLayerOffset m_layerOffset;
};

} // namespace Ptv::Usd
