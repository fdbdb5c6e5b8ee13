#pragma once

namespace Ptv::IRay {

/// Told the course of a progressive render, from the renderer's threads.
/// A listener may add and remove listeners (itself included) and call the
/// renderer's `stopRendering` or `stop` from these calls: the stop then
/// cancels the update and ends the run once the update has returned,
/// without waiting for it. The renderer's other operations belong to its
/// owner's thread and are not called from here.
class RenderProgressListener
{
public:
    virtual ~RenderProgressListener() = default;
    virtual void renderingStarted() = 0;
    virtual void renderingFinished() = 0;
    virtual void progress(double value, const char* area, const char* message) = 0;
};

} // namespace Ptv::IRay
