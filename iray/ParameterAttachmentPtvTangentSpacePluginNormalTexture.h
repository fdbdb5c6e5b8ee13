#pragma once

#include "iray/ParameterAttachmentTangentSpaceNormalTexture.h"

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

private:
    std::int32_t m_tangentSpaceMode = 0;
    bool m_forceComputeTangentSpace = false;
};

} // namespace Ptv::IRay
