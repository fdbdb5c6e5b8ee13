/*
 * Defines the material base class's virtual destructor out of line.
 */
#include "scene/SceneGraph/MaterialDefinition.h"

namespace Ptv::SceneGraph {

MaterialDefinition::~MaterialDefinition() = default;

} // namespace Ptv::SceneGraph
