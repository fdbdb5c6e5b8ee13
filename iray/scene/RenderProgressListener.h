#pragma once

namespace Ptv::IRay {

/// Told the course of a progressive render, from the renderer's threads.
/// Listeners must not add or remove listeners from these calls.
class RenderProgressListener
{
public:
    virtual ~RenderProgressListener() = default;
    virtual void renderingStarted() = 0;
    virtual void renderingFinished() = 0;
    virtual void progress(double value, const char* area, const char* message) = 0;
};

} // namespace Ptv::IRay
