#include "scene/SceneGraph/Scene.h"

namespace Ptv::SceneGraph {

Scene::Scene(const Options& options)
    : m_options(options)
{
}

Scene::~Scene() = default;

} // namespace Ptv::SceneGraph
