// The scene renderer tests' set-up: a started renderer with a scene and a
// camera instance, parameters over that camera, and the frames a renderer
// emits.
#pragma once

#include "RendererTestSupport.h"

#include "iray/Instance.h"
#include "iray/RenderParameters.h"
#include "iray/RenderResult.h"
#include "iray/Scene.h"
#include "iray/SceneRenderer.h"

#include <QObject>

#include <memory>
#include <vector>

namespace RendererTest {

/// The frames a renderer emits, in order, while it lives.
class EmittedFrames
{
public:
    explicit EmittedFrames(Ptv::IRay::SceneRenderer& renderer);
    std::vector<Ptv::IRay::RenderResult::SPtr> frames;

private:
    QObject m_receiver;
};

/// A started renderer with the scene "render_scene" and a camera instance
/// with a camera.
class SceneRendererFixture : public RendererFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    /// The kinds at that resolution through the camera instance, at full
    /// resolution.
    Ptv::IRay::RenderParameters parameters(std::vector<std::int32_t> kinds, std::uint64_t width = 8,
                                           std::uint64_t height = 4) const;
    /// Lets the stand-in's threads finish and delivers what they queued.
    void settle() const;

    std::shared_ptr<Ptv::IRay::Scene> m_scene;
    std::shared_ptr<Ptv::IRay::Instance> m_cameraInstance;
};

} // namespace RendererTest
