#include "iray/scene/SceneRendererData.h"

#include "core/LifeGuard.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/RemoteConnection.h"
#include "iray/runtime/RenderMode.h"
#include "iray/scene/Camera.h"
#include "iray/scene/IRayRenderTarget.h"
#include "iray/scene/Instance.h"
#include "iray/scene/RenderContextOptions.h"
#include "iray/scene/RenderProgressRelay.h"
#include "iray/scene/Scene.h"
#include "platform/rsdk/SceneElements.h"

#include <QMetaType>

#include <chrono>
#include <exception>
#include <optional>

namespace Ptv::IRay {

namespace {

// How long a stop waits for an update in flight before it cancels it, how
// long it then waits for the cancelled update, and the step of both waits.
constexpr int stopWaitMs = 10000;
constexpr int cancelWaitMs = 10000;
constexpr int waitStepMs = 20;

std::string createContextErrorText(std::int32_t code)
{
    switch (code) {
    case -1:
        return "Invalid parameters(NULL pointer).";
    case -2:
        return "The scene object was not stored and retrieved from the database (this is required for this method "
               "to succeed).";
    case -3:
        return "The parameter 'render_mode' is not a valid render mode(see notes below).";
    case -4:
        return "The root group, the options, or the camera instance are invalid.";
    case -5:
        return "The render mode failed to create the render context for render mode-specific reasons.";
    default:
        return {};
    }
}

std::string renderErrorText(std::int32_t code)
{
    static const char* const texts[] = {
        "#cancel_render() was called.",
        "Another thread is currently rendering using this render context, or the transaction has already been "
        "committed or aborted.",
        "Invalid parameters(NULL pointer).",
        "Internal rendering error.",
        "The render mode ran out of memory, e.g., GPU memory.",
        "The canvas is too large to fit into GPU memory.",
        "The render context is invalid, e.g., because the transaction that was used to create it was aborted.",
        "The render target type is not supported by the selected renderer (for example rendering to OpenGL).",
        "The transaction belongs to a different scope than the transaction that was used to create the render "
        "context.",
        "No sufficiently capable GPUs or selected device combination not supported.",
        "Invalid setup for rendering to OpenGL, e.g., the user context is not current, or the target texture ID is "
        "not valid.",
        "Connection error, e.g., connection to Bridge server failed. Check server address and security token.",
        "Streaming disabled, e.g., the Bridge server is not currently allowing remote rendering. ",
        "Bridge server unresponsive, e.g., time out while waiting for server response.",
        "Bridge video error, e.g., problems encoding decoding video frames, or problems with server side rendering."};
    return code <= -1 && code >= -15 ? texts[-code - 1] : std::string();
}

std::string asyncErrorText(std::int32_t code)
{
    if (code == -3)
        return "Invalid parameters(NULL pointer).";
    if (code == -2)
        return "Another thread is currently rendering using this render context.";
    return {};
}

/// Runs the call: the text of the exception it threw, none when it returned.
template <typename Call>
std::optional<std::string> failureOf(Call&& call)
{
    try {
        call();
    } catch (const std::exception& exception) {
        return std::string(exception.what());
    } catch (...) {
        return std::string("an exception of an unknown type");
    }
    return std::nullopt;
}

} // namespace

SceneRendererData::SceneRendererData(Context* context, std::shared_ptr<Scene> scene)
    : m_sdkLibrary(sdkLibraryLeaseOf(context)), m_context(context), m_scene(std::move(scene)), m_renderTarget(new IRayRenderTarget(context)),
      m_progress(new RenderProgressRelay), m_remoteConnection(std::make_shared<RemoteConnection>())
{
    static const int registered = qRegisterMetaType<Ptv::IRay::RenderResult::SPtr>("Ptv::IRay::RenderResult::SPtr");
    (void)registered;
}

SceneRendererData::~SceneRendererData()
{
    // The last reference goes once the SDK let go of the ready callback:
    // no update is left that renders with an abandoned run.
    if (m_abandonedTransaction)
        m_abandonedTransaction->commit();
}

std::shared_ptr<const SdkLibraryLease> SceneRendererData::shutDown()
{
    // Shut down from inside a listener's call, the stop only asks: the
    // update that calls the listener ends the run once it has returned
    // (`render` when it called, `ready` on the asynchronous road).
    const bool fromListener = m_progress->isCallingOnThisThread();
    stop();
    if (fromListener) {
        std::lock_guard lock(m_stateMutex);
        m_shutDownInUpdate = true;
    }
    setState(Idle);
    if (m_abandonedTransaction)
        return {}; // the SDK still renders with the run: what it needs goes with the data
    dropRenderContext();
    return std::move(m_sdkLibrary);
}

IRayRenderTarget* SceneRendererData::getRenderTarget() const
{
    return m_renderTarget.get();
}

void SceneRendererData::log(const std::string& text) const
{
    // Renderer operations never throw, and the ready callback logs on the
    // SDK's thread.
    if (m_context && m_context->getLogMgr())
        m_context->getLogMgr()->logContained(text.c_str(), nullptr, 1);
}

bool SceneRendererData::reportListenerFailure(RenderProgressRelay& progress)
{
    const std::optional<std::string> failure = progress.takeFailure();
    if (failure)
        log("A listener of the renderer failed: " + *failure);
    return failure.has_value();
}

int SceneRendererData::getState() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

void SceneRendererData::setState(int state)
{
    std::lock_guard lock(m_stateMutex);
    m_state = state;
}

std::vector<std::int32_t> SceneRendererData::filterCanvasKinds(std::int32_t renderMode,
                                                               const std::vector<std::int32_t>& kinds)
{
    if (renderMode != NitroCloud)
        return kinds;
    std::vector<std::int32_t> kept;
    for (const std::int32_t kind : kinds) {
        if (kind == KindResultFp)
            kept.push_back(KindResult);
        else if (kind == KindIrradiance)
            kept.push_back(KindIrradiance);
    }
    return kept;
}

void SceneRendererData::waitWhileRendering(int limitMs)
{
    for (int spent = 0; getState() == Rendering && spent < limitMs; spent += waitStepMs)
        m_pause(std::chrono::milliseconds(waitStepMs));
}

void SceneRendererData::finishAbandonedRun()
{
    if (!m_abandonedTransaction)
        return;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_updatesInFlight > 0)
            return;
    }
    m_abandonedTransaction->commit();
    m_abandonedTransaction = {};
}

void SceneRendererData::stop()
{
    (void)endRun();
}

bool SceneRendererData::endRun()
{
    if (m_progress->isCallingOnThisThread()) {
        // Waiting here would wait for the very update that calls us.
        requestStop();
        return true;
    }
    waitWhileRendering(stopWaitMs);
    if (m_renderContext && getState() == Rendering) {
        // An update that does not end within the wait is cancelled.
        m_renderContext->cancel_render(0);
        waitWhileRendering(cancelWaitMs);
    }
    if (getState() == Rendering) {
        log("The renderer did not stop rendering");
        // The SDK may still render with the run's transaction: it stays
        // open until the update has returned.
        if (m_transaction && !m_abandonedTransaction)
            m_abandonedTransaction = std::move(m_transaction);
    }
    if (m_transaction) {
        m_transaction->commit();
        m_transaction = {};
    }
    finishAbandonedRun();
    {
        std::lock_guard lock(m_stateMutex);
        m_stopRequested = false;
    }
    // The listeners hear of the end, and may end the renderer.
    const Core::LifeGuard alive(this);
    const rsdk::Handle<RenderProgressRelay> progress = m_progress;
    progress->finish();
    if (!alive)
        return false;
    reportListenerFailure(*progress);
    return true;
}

void SceneRendererData::requestStop()
{
    rsdk::Handle<rsdk::IRender_context> renderContext;
    bool rendering = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_stopRequested = true;
        renderContext = m_renderContext;
        rendering = m_state == Rendering;
    }
    if (renderContext && rendering)
        renderContext->cancel_render(0);
}

bool SceneRendererData::isStopRequested() const
{
    std::lock_guard lock(m_stateMutex);
    return m_stopRequested;
}

bool SceneRendererData::endRequestedRun()
{
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_stopRequested || m_state == Rendering)
            return true;
    }
    return endRun();
}

void SceneRendererData::dropRenderContext()
{
    rsdk::Handle<rsdk::IRender_context> dropped;
    {
        std::lock_guard lock(m_stateMutex);
        dropped = std::move(m_renderContext);
    }
    // Released outside the lock: the SDK may wait for an update that
    // delivers under it.
}

void SceneRendererData::reset()
{
    // Each stop tells the listeners of the end, which may end the renderer.
    if (!endRun())
        return;
    setState(Idle);
    if (!endRun())
        return;
    m_renderTarget->clearCanvases();
    if (!endRun())
        return;
    dropRenderContext();
    std::lock_guard lock(m_stateMutex);
    m_parameters.reset();
}

bool SceneRendererData::failRender()
{
    setState(Idle);
    return endRun();
}

bool SceneRendererData::applyParameters(const RenderParameters& parameters)
{
    const std::vector<std::int32_t> kinds = filterCanvasKinds(m_renderMode, parameters.canvasKinds);
    bool canvasesChanged = true, subsamplingChanged = true, cameraChanged = true, viewChanged = true;
    if (m_parameters) {
        const RenderParameters& current = *m_parameters;
        canvasesChanged = kinds != current.canvasKinds || parameters.width != current.width
                          || parameters.height != current.height;
        subsamplingChanged = parameters.subsampling != current.subsampling;
        cameraChanged = !parameters.cameraInstance || !current.cameraInstance
                        || parameters.cameraInstance->getName() != current.cameraInstance->getName();
        viewChanged = parameters.window != current.window || parameters.width != current.width
                      || parameters.height != current.height;
    }
    if (!canvasesChanged && !subsamplingChanged && !cameraChanged && !viewChanged)
        return false; // the current parameters stay: an update in flight reads them
    // Each stop tells the listeners of the end, which may end the renderer:
    // the caller sees it through its own guard.
    if ((subsamplingChanged || cameraChanged || viewChanged) && !endRun())
        return true;
    if (canvasesChanged) {
        if (!endRun())
            return true;
        m_renderTarget->clearCanvases();
    }
    if (cameraChanged && isCloudRenderMode(m_renderMode)) {
        if (!endRun())
            return true;
        dropRenderContext();
    }
    // Made whole before it is published: a stop that gave up waiting
    // leaves an update in flight that may deliver meanwhile.
    auto next = std::make_shared<RenderParameters>(parameters);
    next->canvasKinds = kinds;
    {
        std::lock_guard lock(m_stateMutex);
        m_parameters = next;
    }
    const RenderParameters& current = *next;
    const std::uint64_t s = current.subsampling < 1 ? 1 : current.subsampling;
    if (canvasesChanged)
        m_renderTarget->setupCanvases(kinds, current.width, current.height);
    if (subsamplingChanged || canvasesChanged)
        m_renderTarget->setSubsampling(static_cast<std::int32_t>(s));
    if ((viewChanged || cameraChanged || subsamplingChanged) && current.cameraInstance) {
        if (m_scene)
            m_scene->setCameraInstance(current.cameraInstance);
        if (const auto camera = current.cameraInstance->getCamera()) {
            const auto& w = current.window;
            camera->setWindow(w[0] / s, w[1] / s, w[2] / s, w[3] / s);
            const std::uint64_t width = current.width / s;
            const std::uint64_t height = current.height / s;
            camera->setResolution(width, height);
            camera->setAspectRatio(float(width) / float(height));
        }
    }
    return true;
}

rsdk::Handle<rsdk::IRender_context> SceneRendererData::createRenderContext(rsdk::ITransaction* transaction)
{
    if (!m_scene) {
        log("Invalid scene (NULL pointer).");
        return {};
    }
    const std::string& name = m_scene->getName();
    if (name.empty()) {
        log("Invalid scene database name.");
        return {};
    }
    const auto scene =
        rsdk::Handle<rsdk::IInterface>(transaction ? transaction->edit(name.c_str()) : nullptr).as<rsdk::IScene>();
    if (!scene) {
        log("Database scene can't be found (database name:'" + name + "').");
        return {};
    }
    std::int32_t error = 0;
    rsdk::Handle<rsdk::IRender_context> renderContext(
        scene->create_render_context(transaction, getRenderModeName(m_renderMode), &error));
    if (!renderContext) {
        const std::string text = createContextErrorText(error);
        if (!text.empty())
            log(text);
    }
    return renderContext;
}

void SceneRendererData::applyContextOptions()
{
    // Each write opens a counted transaction, whose slots may end the
    // renderer: what is written is read before the first.
    RenderContextOptions options(m_context, m_renderContext.get());
    const float batchUpdateInterval = m_batchUpdateInterval;
    const std::int32_t schedulerMode = m_schedulerMode;
    const bool cloud = isCloudRenderMode(m_renderMode);
    const float uiResponsiveness = m_uiResponsiveness;
    const auto minSamplesPerUpdate = static_cast<std::uint32_t>(m_minSamplesPerUpdate);
    const float interactiveUpdateInterval = m_interactiveUpdateInterval;
    options.setFloat32OptionIfDifferent("batch_update_interval", batchUpdateInterval);
    options.setSchedulerMode(schedulerMode);
    if (!cloud) {
        options.setFloat32OptionIfDifferent("ui_responsiveness", uiResponsiveness);
        options.setUint32OptionIfDifferent("min_samples_per_update", minSamplesPerUpdate);
        options.setFloat32OptionIfDifferent("interactive_update_interval", interactiveUpdateInterval);
    }
}

void SceneRendererData::applyRemoteConnectionOptions()
{
    if (!m_renderContext || !m_remoteConnection || !isCloudRenderMode(m_renderMode))
        return;
    // Each write opens a counted transaction, whose slots may end the
    // renderer: the connection is held here, and nothing else of the
    // renderer is read after the first.
    const std::shared_ptr<const RemoteConnection> connection = m_remoteConnection;
    const RemoteConnection& c = *connection;
    RenderContextOptions options(m_context, m_renderContext.get());
    options.setVideoMode(c.getVideoMode());
    options.setVideoFormat(c.getVideoFormat());
    options.setUint32OptionIfDifferent("video_maxlag", static_cast<std::uint32_t>(c.getVideoMaxLag()));
    options.setUint32OptionIfDifferent("video_bitrate", static_cast<std::uint32_t>(c.getVideoBitrate()));
    options.setUint32OptionIfDifferent("video_framerate", static_cast<std::uint32_t>(c.getVideoFramerate()));
    options.setStringOptionIfDifferent("bridge_address", c.getBridgeAddress());
    options.setStringOptionIfDifferent("bridge_security_token", c.getSecurityToken());
}

namespace {

/// What an update renders with, held for the render call: a listener called
/// meanwhile may end the renderer and its references. The SDK library goes
/// last.
struct HeldForUpdate
{
    std::shared_ptr<const SdkLibraryLease> sdkLibrary;
    rsdk::Handle<rsdk::IRender_context> renderContext;
    rsdk::Handle<rsdk::ITransaction> transaction;
    rsdk::Handle<IRayRenderTarget> renderTarget;
    rsdk::Handle<RenderProgressRelay> progress;
};

/// The end of a run whose renderer a listener ended during the update (the
/// renderer's stop could only ask for it): the run's transaction is
/// committed and the listeners hear of the end. Their failures have no
/// renderer left to fail.
void endRunOfEndedRenderer(const HeldForUpdate& held)
{
    if (held.transaction && held.transaction->is_open())
        held.transaction->commit();
    held.progress->finish();
    (void)held.progress->takeFailure();
}

} // namespace

bool SceneRendererData::render(const RenderParameters& parameters, RenderResult::SPtr* result)
{
    // The camera's and the render context's writes and the run's opening
    // announce counted transactions on the context: a slot's exception
    // stops here and ends the run as a failed one, as a listener's does.
    const Core::LifeGuard alive(this);
    bool rendered = false;
    const std::optional<std::string> failure = failureOf([&] { rendered = renderRun(parameters, result); });
    if (!failure)
        return rendered;
    if (alive) {
        log("A listener of the renderer failed: " + *failure);
        failRender();
    }
    return false;
}

bool SceneRendererData::renderRun(const RenderParameters& parameters, RenderResult::SPtr* result)
{
    // The camera's and the render context's writes open counted
    // transactions, whose slots may end the renderer, and every stop and
    // every call of a listener (the start, the reports of a blocking
    // render, the end, the frame's delivery) may end it too: it goes on
    // only while it lives.
    const Core::LifeGuard alive(this);
    finishAbandonedRun();
    if (!endRequestedRun())
        return false;
    applyParameters(parameters);
    if (!alive)
        return false;
    const int state = getState();
    if (m_transaction && (state == Idle || state == Rendering))
        return true;
    if (!m_renderContext) {
        if (!m_context)
            return false;
        // A slot of the opening may end the renderer, or the context (then
        // no render context is made).
        TransactionGuard guard(*m_context);
        if (!alive)
            return false;
        rsdk::Handle<rsdk::IRender_context> made =
            guard.isValid() ? createRenderContext(guard.get()) : rsdk::Handle<rsdk::IRender_context>();
        {
            std::lock_guard lock(m_stateMutex);
            m_renderContext = std::move(made);
        }
        if (!m_renderContext) {
            log("Fail to create IRay render context");
            if (!endRun())
                return false;
            setState(Idle);
            return false;
        }
        guard.end();
        applyContextOptions();
        if (!alive)
            return false;
        applyRemoteConnectionOptions();
        if (!alive)
            return false;
    }
    if (!m_transaction) {
        if (!m_context)
            return false;
        // The opening announces itself: a slot may end the renderer.
        rsdk::Handle<rsdk::ITransaction> opened = m_context->createTransaction();
        if (!alive) {
            if (opened)
                opened->abort();
            return false;
        }
        m_transaction = std::move(opened);
        if (!m_transaction)
            return false;
    }
    // A delivered frame that somebody still holds keeps its pixels: the
    // update renders into copies.
    m_renderTarget->renewHeldCanvases();
    const HeldForUpdate held{m_sdkLibrary, m_renderContext, m_transaction, m_renderTarget, m_progress};
    setState(Rendering);
    held.progress->start();
    if (!alive) {
        endRunOfEndedRenderer(held);
        return false;
    }
    if (reportListenerFailure(*held.progress) || isStopRequested()) {
        // A listener failed, or stopped the run, as it began.
        failRender();
        return false;
    }
    if (m_blockingRender) {
        const std::int32_t code =
            held.renderContext->render(held.transaction.get(), held.renderTarget.get(), held.progress.get());
        if (!alive) {
            endRunOfEndedRenderer(held);
            return false;
        }
        if (reportListenerFailure(*held.progress)) {
            // A report's listener failed: the run ends as a failed one.
            failRender();
            return false;
        }
        bool wasReset = false;
        {
            std::lock_guard lock(m_stateMutex);
            wasReset = !m_parameters;
        }
        if (wasReset) {
            // A listener reset the renderer under the render: the run it
            // dropped delivers no frame.
            return false;
        }
        if (code >= 0) {
            bool receiverFailed = false;
            RenderResult::SPtr delivered = deliver(Idle, true, &receiverFailed);
            if (result)
                *result = delivered;
            const bool success = delivered && delivered->success && !receiverFailed;
            if (!alive) {
                endRunOfEndedRenderer(held);
                return success;
            }
            return endRequestedRun() && success;
        }
        const std::string text = renderErrorText(code);
        if (!text.empty())
            log(text);
        failRender();
        return false;
    }
    {
        std::lock_guard lock(m_stateMutex);
        ++m_updatesInFlight;
    }
    const std::int32_t code = held.renderContext->render_async(held.transaction.get(), held.renderTarget.get(), this,
                                                               held.progress.get());
    if (code == 0)
        return true;
    {
        std::lock_guard lock(m_stateMutex);
        --m_updatesInFlight;
    }
    const std::string text = asyncErrorText(code);
    if (!text.empty())
        log(text);
    failRender();
    return false;
}

RenderResult::SPtr SceneRendererData::deliver(int state, bool success, bool* receiverFailed)
{
    // The result is made under the state mutex, before the state changes:
    // the parameters are read where the owner's thread publishes them, and
    // once it sees the new state it may change the canvases.
    RenderResult::SPtr result;
    {
        std::lock_guard lock(m_stateMutex);
        // A run a listener stopped goes on no further.
        if (state == FrameReady && m_stopRequested)
            state = Idle;
        if (success || state == Idle) {
            result = std::make_shared<RenderResult>();
            result->parameters = m_parameters;
            result->success = success;
            result->isFinal = state == Idle;
            for (std::size_t i = 0; i < m_renderTarget->getCanvasCount(); ++i)
                result->canvases.push_back(m_renderTarget->getCanvas(i));
        }
        m_state = state;
    }
    // The listeners hear of the end outside the state mutex: they may ask
    // the renderer for its state, or end it (on the asynchronous road the
    // SDK holds the data until the ready call returns).
    const Core::LifeGuard alive(this);
    if (state == Idle) {
        const rsdk::Handle<RenderProgressRelay> progress = m_progress;
        progress->finish();
        if (!alive)
            return result;
        if (reportListenerFailure(*progress))
            failDelivered(result);
    }
    if (!result)
        return result;
    // A receiver of the frame on this thread (the facade's, on the blocking
    // road) is called here: its exception stops here too.
    const std::optional<std::string> failure = failureOf([&] { Q_EMIT signalImageRendered(result); });
    if (failure && receiverFailed)
        *receiverFailed = true;
    if (failure && alive) {
        log("A listener of the renderer failed: " + *failure);
        failDelivered(nullptr);
    }
    return result;
}

void SceneRendererData::failDelivered(const RenderResult::SPtr& result)
{
    // Not yet handed out: the frame goes as a failed one. The run ends at
    // the owner's next call, as one a listener stopped.
    if (result)
        result->success = false;
    std::lock_guard lock(m_stateMutex);
    m_stopRequested = true;
}

void SceneRendererData::ready(std::int32_t result)
{
    {
        std::lock_guard lock(m_stateMutex);
        --m_updatesInFlight;
    }
    const std::string text = asyncErrorText(result);
    if (!text.empty())
        log(text);
    // A report's listener that failed during the update fails its frame and
    // ends the run.
    const bool listenerFailed = reportListenerFailure(*m_progress);
    if (listenerFailed) {
        std::lock_guard lock(m_stateMutex);
        m_stopRequested = true;
    }
    deliver(result == 0 && !listenerFailed ? FrameReady : Idle, result >= 0 && !listenerFailed);
    // Shut down from a listener of this update: nobody is left to end the
    // run, which the SDK is done with now.
    bool shutDown = false;
    {
        std::lock_guard lock(m_stateMutex);
        shutDown = m_shutDownInUpdate && m_updatesInFlight == 0;
    }
    if (shutDown && m_transaction) {
        m_transaction->commit();
        m_transaction = {};
    }
}

void SceneRendererData::setRenderMode(std::int32_t mode)
{
    if (mode == m_renderMode)
        return;
    m_renderMode = mode;
    if (!endRun())
        return;
    dropRenderContext();
}

void SceneRendererData::setBlockingRender(int blocking)
{
    if (blocking == m_blockingRender)
        return;
    m_blockingRender = blocking;
    if (!endRun())
        return;
    dropRenderContext();
}

void SceneRendererData::setSchedulerMode(std::int32_t mode)
{
    if (mode == m_schedulerMode)
        return;
    m_schedulerMode = mode;
    if (m_renderContext)
        RenderContextOptions(m_context, m_renderContext.get()).setSchedulerMode(mode);
}

void SceneRendererData::setUiResponsiveness(float value)
{
    if (value == m_uiResponsiveness)
        return;
    m_uiResponsiveness = value;
    if (m_renderContext)
        RenderContextOptions(m_context, m_renderContext.get()).setFloat32OptionIfDifferent("ui_responsiveness", value);
}

void SceneRendererData::setInteractiveUpdateInterval(float value)
{
    if (value == m_interactiveUpdateInterval)
        return;
    m_interactiveUpdateInterval = value;
    if (m_renderContext)
        RenderContextOptions(m_context, m_renderContext.get())
            .setFloat32OptionIfDifferent("interactive_update_interval", value);
}

void SceneRendererData::setBatchUpdateInterval(float value)
{
    if (value == m_batchUpdateInterval)
        return;
    m_batchUpdateInterval = value;
    if (m_renderContext)
        RenderContextOptions(m_context, m_renderContext.get()).setFloat32OptionIfDifferent("batch_update_interval", value);
}

void SceneRendererData::setMinSamplesPerUpdate(std::int32_t value)
{
    if (value == m_minSamplesPerUpdate)
        return;
    m_minSamplesPerUpdate = value;
    if (m_renderContext)
        RenderContextOptions(m_context, m_renderContext.get())
            .setUint32OptionIfDifferent("min_samples_per_update", static_cast<std::uint32_t>(value));
}

void SceneRendererData::setRemoteConnection(const std::shared_ptr<RemoteConnection>& connection)
{
    if (connection == m_remoteConnection)
        return;
    if (connection && m_remoteConnection
        && (connection->getBridgeAddress() != m_remoteConnection->getBridgeAddress()
            || connection->getSecurityToken() != m_remoteConnection->getSecurityToken())
        && !endRun())
        return;
    m_remoteConnection = connection;
    applyRemoteConnectionOptions();
}

void SceneRendererData::addProgressListener(const std::shared_ptr<RenderProgressListener>& listener)
{
    m_progress->add(listener);
}

bool SceneRendererData::removeProgressListener(RenderProgressListener* listener)
{
    return m_progress->remove(listener);
}

} // namespace Ptv::IRay
