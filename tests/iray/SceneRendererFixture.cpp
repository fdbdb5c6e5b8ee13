#include "SceneRendererFixture.h"

#include "iray/Camera.h"
#include "iray/TransactionGuard.h"

#include <QCoreApplication>

namespace RendererTest {

using namespace Ptv::IRay;

EmittedFrames::EmittedFrames(SceneRenderer& renderer)
{
    QObject::connect(&renderer, &SceneRenderer::signalImageRendered, &m_receiver,
                     [this](const RenderResult::SPtr& result) { frames.push_back(result); });
}

void SceneRendererFixture::SetUp()
{
    RendererFixture::SetUp();
    m_scene = std::make_shared<Scene>(&context(), "render_scene", nullptr, "render_root");
    TransactionGuard guard(context());
    m_cameraInstance = std::make_shared<Instance>(guard, &context(), "render_camera_instance", "", nullptr);
    guard.end();
    ASSERT_TRUE(m_cameraInstance->setCamera(std::make_shared<Camera>(&context(), "render_camera")));
}

void SceneRendererFixture::TearDown()
{
    m_cameraInstance.reset();
    m_scene.reset();
    RendererFixture::TearDown();
}

RenderParameters SceneRendererFixture::parameters(std::vector<std::int32_t> kinds, std::uint64_t width,
                                                  std::uint64_t height) const
{
    return RenderParameters(std::move(kinds), {width, height}, m_cameraInstance, 1);
}

void SceneRendererFixture::settle() const
{
    control()->wait_for_threads();
    QCoreApplication::sendPostedEvents();
}

} // namespace RendererTest
