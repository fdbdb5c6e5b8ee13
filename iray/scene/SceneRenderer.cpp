/*
 * Forwards the public renderer interface to a SceneRendererData object, which holds the run's
 * state and settings and does the rendering. Calls go down through m_data, and finished frames
 * come back up as a signal that is passed on to this object's receivers. The data is reference
 * counted and may outlive this object, so the destructor shuts it down before giving up its
 * reference.
 */
#include "iray/scene/SceneRenderer.h"

#include "iray/scene/SceneRendererData.h"

namespace Ptv::IRay {

SceneRenderer::SceneRenderer(Context* context, std::shared_ptr<Scene> scene)
    : m_data(new SceneRendererData(context, std::move(scene)))
{
    // Chained signal to signal with Qt's automatic connection type: a frame emitted on another
    // thread is queued to this object's thread, one emitted on the same thread is passed on
    // directly. Qt drops the connection when this object is destroyed, so data that lives on no
    // longer reaches its receivers.
    connect(m_data, &SceneRendererData::signalImageRendered, this, &SceneRenderer::signalImageRendered);
}

// The local sdkLibrary is destroyed at the closing brace, after release() has run. Ignoring the
// return value of shutDown() would drop that share before the release.
SceneRenderer::~SceneRenderer()
{
    // The data's share of the SDK library goes here, on the owner's thread,
    // once the data holds no SDK object any more.
    const auto sdkLibrary = m_data->shutDown();
    // The SDK may still hold the ready callback; the last reference deletes it.
    m_data->release();
}

bool SceneRenderer::render(const RenderParameters& parameters, RenderResult::SPtr* result)
{
    return m_data->render(parameters, result);
}

// Does the same as stop(). The true says only that the call was made, since the data's stop()
// hands back no result here.
bool SceneRenderer::stopRendering()
{
    m_data->stop();
    return true;
}

bool SceneRenderer::stop()
{
    m_data->stop();
    return true;
}

bool SceneRenderer::reset()
{
    m_data->reset();
    return true;
}

// This and the next two queries each read the state afresh, so two calls in a row may see
// different states if a run moves on in between.
bool SceneRenderer::isIdle() const
{
    return m_data->getState() == SceneRendererData::Idle;
}

bool SceneRenderer::isRendering() const
{
    return m_data->getState() == SceneRendererData::Rendering;
}

bool SceneRenderer::isFrameReady() const
{
    return m_data->getState() == SceneRendererData::FrameReady;
}

// The settings below are neither checked nor cached here; what values are accepted and when they
// take effect is decided by the data.
std::int32_t SceneRenderer::getRenderMode() const { return m_data->getRenderMode(); }
void SceneRenderer::setRenderMode(std::int32_t mode) { m_data->setRenderMode(mode); }
int SceneRenderer::isBlockingRender() const { return m_data->isBlockingRender(); }
void SceneRenderer::setBlockingRender(int blocking) { m_data->setBlockingRender(blocking); }
std::int32_t SceneRenderer::getSchedulerMode() const { return m_data->getSchedulerMode(); }
void SceneRenderer::setSchedulerMode(std::int32_t mode) { m_data->setSchedulerMode(mode); }
float SceneRenderer::getUiResponsiveness() const { return m_data->getUiResponsiveness(); }
void SceneRenderer::setUiResponsiveness(float value) { m_data->setUiResponsiveness(value); }
float SceneRenderer::getInteractiveUpdateInterval() const { return m_data->getInteractiveUpdateInterval(); }
void SceneRenderer::setInteractiveUpdateInterval(float value) { m_data->setInteractiveUpdateInterval(value); }
float SceneRenderer::getBatchUpdateInterval() const { return m_data->getBatchUpdateInterval(); }
void SceneRenderer::setBatchUpdateInterval(float value) { m_data->setBatchUpdateInterval(value); }
std::int32_t SceneRenderer::getMinSamplesPerUpdate() const { return m_data->getMinSamplesPerUpdate(); }
void SceneRenderer::setMinSamplesPerUpdate(std::int32_t value) { m_data->setMinSamplesPerUpdate(value); }
std::shared_ptr<RemoteConnection> SceneRenderer::getRemoteConnection() const { return m_data->getRemoteConnection(); }
void SceneRenderer::setRemoteConnection(const std::shared_ptr<RemoteConnection>& connection)
{
    m_data->setRemoteConnection(connection);
}
void SceneRenderer::addProgressListener(const std::shared_ptr<RenderProgressListener>& listener)
{
    m_data->addProgressListener(listener);
}
// The listener is matched by address, so a caller needs no shared_ptr to remove it. A false result
// must not be dropped, since a call may then still be running.
bool SceneRenderer::removeProgressListener(RenderProgressListener* listener)
{
    return m_data->removeProgressListener(listener);
}
// Gives a reference, not a share: a caller that needs the scene after the renderer has ended must
// copy the shared_ptr.
const std::shared_ptr<Scene>& SceneRenderer::getScene() const { return m_data->getScene(); }
IRayRenderTarget* SceneRenderer::getRenderTarget() const { return m_data->getRenderTarget(); }

void SceneRenderer::setPollingPause(PollingPause pause)
{
    m_data->setPollingPause(std::move(pause));
}

} // namespace Ptv::IRay
