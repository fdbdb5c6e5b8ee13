#pragma once

#include "iray/materials/ParameterAttachmentTangentSpaceNormalTexture.h"

#include <cstdint>

namespace Ptv::IRay {

/// The plug-in normal-map lookup
/// "::ptv::base::core::tangent_space_plugin_normal_texture", with a
/// tangent-space mode (0 none, 1 Mikk, 2 Unreal, 3 Unity) and whether the
/// tangent space is always computed.
class ParameterAttachmentPtvTangentSpacePluginNormalTexture final : public ParameterAttachmentTangentSpaceNormalTexture
{
public:
    explicit ParameterAttachmentPtvTangentSpacePluginNormalTexture(Context& context);

    std::int32_t getTangentSpaceMode() const { return m_tangentSpaceMode; }
    bool getForceComputeTangentSpace() const { return m_forceComputeTangentSpace; }
    /// Set before the attachment drives a parameter; the sampler call then
    /// gets them as its "mode" and "force_compute_tangent_space" arguments.
    void setTangentSpaceMode(std::int32_t mode) { m_tangentSpaceMode = mode; }
    void setForceComputeTangentSpace(bool force) { m_forceComputeTangentSpace = force; }

private:
    std::int32_t m_tangentSpaceMode = 0;
    bool m_forceComputeTangentSpace = false;
};

} // namespace Ptv::IRay
