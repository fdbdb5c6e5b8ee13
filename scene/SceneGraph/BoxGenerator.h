#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A box of the given extents around its centre; each scene holds the
/// mesh "box" (36 points) bound to the default material.
class BoxGenerator : public ISceneGenerator
{
public:
    BoxGenerator(GeneratorVector size, GeneratorVector center);

    std::shared_ptr<Scene> getRawScene(const Options& options) const override;

    GeneratorVector size;
    GeneratorVector center;
};

} // namespace Ptv::SceneGraph
