#pragma once

#include "scene/sync/ShaderInputValues.h"

#include <string>

namespace Ptv::SceneGraph {

/// A material the program authors itself: the identifier of its surface
/// shader (the standard material's when empty) and its input values.
struct USDMaterialInstance
{
    std::string shaderId;
    ShaderInputValues inputs;
};

} // namespace Ptv::SceneGraph
