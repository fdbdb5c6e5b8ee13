#pragma once

#include <array>

namespace Ptv::SceneGraph {

/// Three floats (x, y, z) of the primitive generators' arguments.
using GeneratorVector = std::array<float, 3>;

/// A length argument of a generator: negative values and NaN become 0.
float clampGeneratorLength(float value);

} // namespace Ptv::SceneGraph
