#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A plane of the given width and depth, with at least one segment each way.
/// The arguments are kept as clamped; the scenes carry the options (this
/// program builds no mesh geometry).
class PlaneGenerator : public ISceneGenerator
{
public:
    PlaneGenerator(float width,
                   float depth,
                   unsigned int segmentsX,
                   unsigned int segmentsZ,
                   GeneratorVector first,
                   GeneratorVector second);

    std::shared_ptr<Scene> getRawScene(const Options& options) const override;

    float width;
    float depth;
    unsigned int segmentsX;
    unsigned int segmentsZ;
    GeneratorVector first;
    GeneratorVector second;
};

} // namespace Ptv::SceneGraph
