#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class MaterialInstanceProxy;

/// What a texture-driven parameter of a material instance is wired to: for
/// each sampler setting (tiling, flip U, flip V) the call and parameter the
/// setting writes to, and every call built for the parameter (held so that
/// they stay alive).
struct ParameterAttachmentData
{
    using SPtr = std::shared_ptr<ParameterAttachmentData>;

    struct Entry
    {
        std::shared_ptr<MaterialInstanceProxy> proxy;
        std::string parameterName;
    };

    std::array<Entry, 3> entries;
    std::vector<std::shared_ptr<MaterialInstanceProxy>> calls;
};

} // namespace Ptv::IRay
