#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A cylinder with at least one height segment and cap ring and 3 radial
/// segments (the arguments are kept as clamped); each scene holds the mesh
/// "cylinder" bound to the default material.
class CylinderGenerator : public ISceneGenerator
{
public:
    CylinderGenerator(float radius,
                      float height,
                      GeneratorVector center,
                      unsigned int heightSegments,
                      unsigned int radialSegments,
                      unsigned int capRings);

    std::shared_ptr<Scene> getRawScene(const Options& options) const override;

    float radius;
    float height;
    GeneratorVector center;
    unsigned int heightSegments;
    unsigned int radialSegments;
    unsigned int capRings;
};

} // namespace Ptv::SceneGraph
