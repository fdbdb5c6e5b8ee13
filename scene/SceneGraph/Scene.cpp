#include "scene/SceneGraph/Scene.h"

#include <array>

namespace Ptv::SceneGraph {

const std::string& Scene::getLayerName(LayerID id)
{
    static const std::array<std::string, 8> layerNames{"layers", "geo",      "material", "light",
                                                       "camera", "render",   "assembly", "undefined"};
    const auto index = static_cast<int>(id);
    return layerNames[index >= 0 && index < 8 ? std::size_t(index) : 7];
}

Scene::Scene(const Options& options)
    : m_options(options)
{
}

Scene::~Scene() = default;

} // namespace Ptv::SceneGraph
