#pragma once

#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PrimitiveGenerators.h"

namespace Ptv::SceneGraph {

/// A box of the given extents around its centre. The arguments are kept as
/// clamped; the scenes carry the options (this program builds no mesh
/// geometry).
class BoxGenerator : public ISceneGenerator
{
public:
    BoxGenerator(GeneratorVector size, GeneratorVector center);

    std::shared_ptr<Scene> getRawScene(const Options& options) const override;

    GeneratorVector size;
    GeneratorVector center;
};

} // namespace Ptv::SceneGraph
