#include "scene/SceneGraph/BoxGenerator.h"

#include "scene/SceneGraph/Scene.h"

namespace Ptv::SceneGraph {

BoxGenerator::BoxGenerator(GeneratorVector size, GeneratorVector center)
    : size(size)
    , center(center)
{
}

std::shared_ptr<Scene> BoxGenerator::getRawScene(const Options& options) const
{
    return std::make_shared<Scene>(options);
}

} // namespace Ptv::SceneGraph
