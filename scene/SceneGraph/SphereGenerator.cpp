#include "scene/SceneGraph/SphereGenerator.h"

#include "scene/SceneGraph/Scene.h"

namespace Ptv::SceneGraph {

SphereGenerator::SphereGenerator(float radius,
                                 unsigned int latitudeCount,
                                 unsigned int longitudeCount,
                                 GeneratorVector center)
    : radius(clampGeneratorLength(radius))
    , latitudeCount(latitudeCount < 2 ? 2 : latitudeCount)
    , longitudeCount(longitudeCount < 3 ? 3 : longitudeCount)
    , center(center)
{
}

std::shared_ptr<Scene> SphereGenerator::getRawScene(const Options& options) const
{
    return std::make_shared<Scene>(options);
}

} // namespace Ptv::SceneGraph
