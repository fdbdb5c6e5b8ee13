#pragma once

namespace Ptv::SceneGraph {

/// Options handed to every scene when it is built and kept with it.
struct Options
{
    /// Prepare meshes again even when they report that they already are.
    bool forceMeshPreparation = false;
};

} // namespace Ptv::SceneGraph
