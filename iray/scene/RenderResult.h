#pragma once

#include "iray/scene/Canvas.h"
#include "iray/scene/RenderParameters.h"

#include <memory>
#include <vector>

namespace Ptv::IRay {

/// One delivered frame: the parameters it was rendered with, whether the
/// update succeeded and ended the progressive run, and the render target's
/// canvases (shared, not copied; while a result is held, later updates
/// render into copies, so its pixels stay as delivered).
class RenderResult
{
public:
    using SPtr = std::shared_ptr<RenderResult>;

    std::shared_ptr<RenderParameters> parameters;
    bool success = false;
    bool isFinal = true;
    std::vector<Canvas::SPtr> canvases;
};

} // namespace Ptv::IRay
