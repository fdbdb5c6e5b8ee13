#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A sphere with at least 2 divisions from pole to pole and 3 around the
/// axis (the arguments are kept as clamped); each scene holds the mesh
/// "sphere" bound to the default material.
class SphereGenerator : public ISceneGenerator
{
public:
    SphereGenerator(float radius,
                    unsigned int latitudeCount,
                    unsigned int longitudeCount,
                    GeneratorVector center);

    std::shared_ptr<Scene> getRawScene(const Options& options) const override;

    float radius;
    unsigned int latitudeCount;
    unsigned int longitudeCount;
    GeneratorVector center;
};

} // namespace Ptv::SceneGraph
