#pragma once

#include "iray/runtime/PollingPause.h"
#include "iray/scene/RenderParameters.h"
#include "iray/scene/RenderResult.h"

#include <QObject>

#include <memory>

namespace Ptv::IRay {

class Context;
class IRayRenderTarget;
class RemoteConnection;
class RenderProgressListener;
class Scene;
class SceneRendererData;

/// Renders a renderer scene progressively into canvases: each `render`
/// starts a progressive run, continues it, or does nothing while an update
/// runs or once the image is final. Frames come as `signalImageRendered`,
/// in this object's thread. A progress listener or a receiver of the frame
/// may end the renderer from inside its call (the update then ends the run
/// once it has returned, and `render` answers false unless a frame was
/// delivered); one that throws ends the run as a failed one, logging the
/// exception's text, and the renderer stays usable: `render` answers false
/// (a blocking render delivers no frame; an asynchronous update delivers a
/// failed final frame) and the next `render` starts a new run. A slot of the
/// context's `signalTransactionTimeStampChanged` that throws at one of the
/// run's counted openings ends the run the same way. A listener that resets the renderer
/// under a blocking render makes that `render` answer false, with no frame
/// (the parameters went with the reset). (A receiver
/// of an asynchronous frame is called by Qt's queued delivery, where none
/// of the renderer's code is on the stack: its exception goes to whoever
/// runs the event loop.)
class SceneRenderer : public QObject
{
    Q_OBJECT

public:
    SceneRenderer(Context* context, std::shared_ptr<Scene> scene);
    ~SceneRenderer() override;

    bool render(const RenderParameters& parameters, RenderResult::SPtr* result);
    bool stopRendering();
    bool stop();
    bool reset();
    bool isIdle() const;
    bool isRendering() const;
    bool isFrameReady() const;

    std::int32_t getRenderMode() const;
    void setRenderMode(std::int32_t mode);
    int isBlockingRender() const;
    void setBlockingRender(int blocking);
    std::int32_t getSchedulerMode() const;
    void setSchedulerMode(std::int32_t mode);
    float getUiResponsiveness() const;
    void setUiResponsiveness(float value);
    float getInteractiveUpdateInterval() const;
    void setInteractiveUpdateInterval(float value);
    float getBatchUpdateInterval() const;
    void setBatchUpdateInterval(float value);
    std::int32_t getMinSamplesPerUpdate() const;
    void setMinSamplesPerUpdate(std::int32_t value);
    std::shared_ptr<RemoteConnection> getRemoteConnection() const;
    void setRemoteConnection(const std::shared_ptr<RemoteConnection>& connection);
    void addProgressListener(const std::shared_ptr<RenderProgressListener>& listener);
    /// Removes every entry of the listener. True once no call of it is under
    /// way on another thread; false when one is that could not be waited for
    /// (that thread waits for a callback under way on this one): the call
    /// ends after this thread's callback returns, the listener kept alive
    /// until then, and the caller keeps alive what the listener reaches.
    bool removeProgressListener(RenderProgressListener* listener);
    const std::shared_ptr<Scene>& getScene() const;
    IRayRenderTarget* getRenderTarget() const;
    /// How a stop pauses while it waits for an update in flight (10 s, then
    /// 10 s more after cancelling it, in pauses of 20 ms).
    void setPollingPause(PollingPause pause);

Q_SIGNALS:
    void signalRenderModeChanged();
    void signalSchedulerModeChanged();
    void signalImageRendered(Ptv::IRay::RenderResult::SPtr renderParameters);

private:
    SceneRendererData* m_data;
};

} // namespace Ptv::IRay
