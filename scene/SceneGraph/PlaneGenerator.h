#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A plane of the given width and depth, with at least one segment each way
/// (the arguments are kept as clamped); each scene holds the mesh "plane"
/// bound to the default material. The two vectors are kept, not read.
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
