#pragma once

// The path of the USD prim an entity was made from, kept in the entity's
// metadata under "usd_prim_path".

#include <string>

namespace Ptv::SceneGraph {

class Entity;

/// The recorded path text; empty when there is none.
std::string getUSDPrimPath(const Entity& entity);
/// Records the path text (UTF-8); an unchanged text announces nothing.
void setUSDPrimPath(Entity& entity, const std::string& path);

} // namespace Ptv::SceneGraph
