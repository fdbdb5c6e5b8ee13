#pragma once

namespace Ptv::IRay {

/// Told the course of a progressive render, from the renderer's threads.
/// A listener may add and remove listeners (itself included) and call the
/// renderer's `stopRendering` or `stop` from these calls: the stop then
/// cancels the update and ends the run once the update has returned,
/// without waiting for it. It may also end the renderer (let its owner
/// drop it), and the run ends the same way: the listeners are told the end
/// once the update has returned, with the renderer gone; from the SDK's
/// threads only as Qt lets a Qt object end on another thread than its own
/// (while its own thread does not deliver the renderer's frames). The
/// renderer's other operations belong to its owner's thread and are not
/// called from here. A report's listener on the SDK's threads may wait for
/// the owner's thread (a blocking queued call to it) while the owner stops
/// the run: the end of the run does not wait for the report's round, and
/// reaches the listener once its report has returned (the stop still waits
/// for the update in flight as long as `setPollingPause` bounds it, then
/// leaves it to end on its own). A listener that throws fails the run: the exception stops where
/// the listener is called, its text is logged, and the run ends as a
/// failed one.
class RenderProgressListener
{
public:
    virtual ~RenderProgressListener() = default;
    virtual void renderingStarted() = 0;
    virtual void renderingFinished() = 0;
    virtual void progress(double value, const char* area, const char* message) = 0;
};

} // namespace Ptv::IRay
