#pragma once

#include "iray/runtime/PollingPause.h"
#include "iray/scene/InterfaceImplement.h"
#include "iray/scene/RenderParameters.h"
#include "iray/scene/RenderResult.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Render.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>

namespace Ptv::IRay {

class Context;
class IRayRenderTarget;
class RemoteConnection;
class RenderProgressListener;
class RenderProgressRelay;
class Scene;
class SdkLibraryLease;

/// The state and work of a `SceneRenderer`; also the ready callback of its
/// asynchronous renders, called from the SDK's thread.
class SceneRendererData : public QObject, public InterfaceImplement<rsdk::IReady_callback>
{
    Q_OBJECT

public:
    enum State : int { Idle = 0, Rendering = 1, FrameReady = 2 };

    SceneRendererData(Context* context, std::shared_ptr<Scene> scene);

    bool render(const RenderParameters& parameters, RenderResult::SPtr* result);
    /// Ends the progressive run, waiting for an update in flight. Called
    /// from a progress listener, it cancels the update instead and the run
    /// ends once the update has returned (`requestStop`).
    void stop();
    void reset();
    /// Ends the run and drops the render context, on the owner's thread;
    /// gives the caller the data's share of the SDK library, so that it
    /// goes on the owner's thread while the SDK may still hold the data.
    /// An update that outlived the stop keeps both with the data.
    std::shared_ptr<const SdkLibraryLease> shutDown();
    int getState() const;

    void ready(std::int32_t result) override;

    std::int32_t getRenderMode() const { return m_renderMode; }
    void setRenderMode(std::int32_t mode);
    int isBlockingRender() const { return m_blockingRender; }
    void setBlockingRender(int blocking);
    std::int32_t getSchedulerMode() const { return m_schedulerMode; }
    void setSchedulerMode(std::int32_t mode);
    float getUiResponsiveness() const { return m_uiResponsiveness; }
    void setUiResponsiveness(float value);
    float getInteractiveUpdateInterval() const { return m_interactiveUpdateInterval; }
    void setInteractiveUpdateInterval(float value);
    float getBatchUpdateInterval() const { return m_batchUpdateInterval; }
    void setBatchUpdateInterval(float value);
    std::int32_t getMinSamplesPerUpdate() const { return m_minSamplesPerUpdate; }
    void setMinSamplesPerUpdate(std::int32_t value);
    std::shared_ptr<RemoteConnection> getRemoteConnection() const { return m_remoteConnection; }
    void setRemoteConnection(const std::shared_ptr<RemoteConnection>& connection);
    void addProgressListener(const std::shared_ptr<RenderProgressListener>& listener);
    /// As `RenderProgressRelay::remove`.
    bool removeProgressListener(RenderProgressListener* listener);
    const std::shared_ptr<Scene>& getScene() const { return m_scene; }
    /// The canvas kinds rendered in the mode: in "nitro_cloud" only
    /// "result" (from "result_fp") and "irradiance".
    static std::vector<std::int32_t> filterCanvasKinds(std::int32_t renderMode, const std::vector<std::int32_t>& kinds);
    IRayRenderTarget* getRenderTarget() const;
    /// How the waits for an update in flight pause between two looks;
    /// their limits count in pauses.
    void setPollingPause(PollingPause pause) { m_pause = std::move(pause); }

Q_SIGNALS:
    void signalImageRendered(Ptv::IRay::RenderResult::SPtr result);

protected:
    ~SceneRendererData() override;

private:
    /// `render`, but for the exceptions of the context's slots that the
    /// counted openings of the run call.
    bool renderRun(const RenderParameters& parameters, RenderResult::SPtr* result);
    bool applyParameters(const RenderParameters& parameters);
    rsdk::Handle<rsdk::IRender_context> createRenderContext(rsdk::ITransaction* transaction);
    void applyContextOptions();
    void applyRemoteConnectionOptions();
    /// Delivers the frame; the listeners told of the end and the frame's
    /// receivers may end the renderer (the caller's guard sees it). A
    /// receiver on this thread that threw is told through `receiverFailed`.
    RenderResult::SPtr deliver(int state, bool success, bool* receiverFailed = nullptr);
    /// A listener failed over a delivered frame: the frame (when not handed
    /// out yet) goes as a failed one and the run ends at the owner's next
    /// call.
    void failDelivered(const RenderResult::SPtr& result);
    void setState(int state);
    void waitWhileRendering(int limitMs);
    /// `Idle`, then the end of the run; false when a listener told of the
    /// end ended the renderer.
    bool failRender();
    /// `stop`; false when a listener told of the end ended the renderer.
    bool endRun();
    /// Logs the failure a listener left in the relay, if any; whether there
    /// was one.
    bool reportListenerFailure(RenderProgressRelay& progress);
    /// A stop asked for from inside a listener's call, which cannot wait
    /// for the update it is called from: cancels the update in flight, and
    /// the owner's next call (or the end of the blocking render) ends the
    /// run.
    void requestStop();
    /// Ends the run when a listener asked for it and no update is in
    /// flight any more; false when a listener told of the end ended the
    /// renderer.
    bool endRequestedRun();
    bool isStopRequested() const;
    /// Commits the transaction of a run that a stop gave up waiting for,
    /// once the SDK has returned every update it was given.
    void finishAbandonedRun();
    void dropRenderContext();
    void log(const std::string& text) const;

    // Declared first: the SDK library outlives the handles.
    std::shared_ptr<const SdkLibraryLease> m_sdkLibrary;
    QPointer<Context> m_context;
    std::shared_ptr<Scene> m_scene;
    int m_state = Idle;
    /// Asynchronous updates handed to the SDK whose ready call has not
    /// come yet; guarded by the state mutex.
    int m_updatesInFlight = 0;
    /// A listener asked for a stop; guarded by the state mutex.
    bool m_stopRequested = false;
    /// The owner let go of the renderer from inside a listener's call of an
    /// update, whose end then ends the run; guarded by the state mutex.
    bool m_shutDownInUpdate = false;
    rsdk::Handle<rsdk::ITransaction> m_transaction;
    /// The run transaction of an update that outlived a stop's limits: the
    /// SDK still renders with it.
    rsdk::Handle<rsdk::ITransaction> m_abandonedTransaction;
    rsdk::Handle<IRayRenderTarget> m_renderTarget;
    /// Set and dropped under the state mutex, so that a listener on the
    /// SDK's thread can take a reference to cancel it.
    rsdk::Handle<rsdk::IRender_context> m_renderContext;
    rsdk::Handle<RenderProgressRelay> m_progress;
    int m_blockingRender = 0;
    std::int32_t m_renderMode = 2;
    mutable std::mutex m_stateMutex;
    /// Replaced under the state mutex, never changed once published: the
    /// render thread reads it when it delivers a frame.
    std::shared_ptr<RenderParameters> m_parameters;
    std::int32_t m_schedulerMode = 1;
    float m_uiResponsiveness = 0.9f;
    float m_interactiveUpdateInterval = 1.0f / 60.0f;
    float m_batchUpdateInterval = 1e36f;
    std::int32_t m_minSamplesPerUpdate = 1;
    std::shared_ptr<RemoteConnection> m_remoteConnection;
    PollingPause m_pause = sleepingPause();
};

} // namespace Ptv::IRay
