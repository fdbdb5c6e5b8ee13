#include "scene/SceneGraph/PrimitiveGenerators.h"

#include <cmath>

namespace Ptv::SceneGraph {

float clampGeneratorLength(float value)
{
    return std::isnan(value) || value < 0.0f ? 0.0f : value;
}

} // namespace Ptv::SceneGraph
