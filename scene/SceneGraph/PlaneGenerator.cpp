#include "scene/SceneGraph/PlaneGenerator.h"

#include "scene/SceneGraph/Scene.h"

namespace Ptv::SceneGraph {

PlaneGenerator::PlaneGenerator(float width,
                               float depth,
                               unsigned int segmentsX,
                               unsigned int segmentsZ,
                               GeneratorVector first,
                               GeneratorVector second)
    : width(clampGeneratorLength(width))
    , depth(clampGeneratorLength(depth))
    , segmentsX(segmentsX < 1 ? 1 : segmentsX)
    , segmentsZ(segmentsZ < 1 ? 1 : segmentsZ)
    , first(first)
    , second(second)
{
}

std::shared_ptr<Scene> PlaneGenerator::getRawScene(const Options& options) const
{
    return std::make_shared<Scene>(options);
}

} // namespace Ptv::SceneGraph
