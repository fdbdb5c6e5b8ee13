#pragma once

// Mesh entities standing for the USD meshes of a scene's stage: one entity
// per mesh prim, with a location and a mesh display component, recording
// the mesh's path in the receiving scene's stage ("usd_prim_path") and the
// mark "control_usd_geom_mesh" by which it is found again.

#include "scene/SceneGraph/Entity.h"

#include "platform/usd/SdfPath.h"
#include "scene/usdtools/USDNamespace.h"

#include <functional>
#include <vector>

namespace Ptv::SceneGraph {

class Scene;

/// One mesh entity per mesh prim of the source scene's stage, in traversal
/// order, for the destination (which is not changed).
std::vector<Entity::SPtr> makeMeshEntitiesForUSDGeomMesh(const Scene& source, const Scene& destination);
/// The same, each recording the path the function maps its mesh's path in
/// the source's stage to (where a root scene composes the source).
std::vector<Entity::SPtr> makeMeshEntitiesForUSDGeomMesh(const Scene& source,
                                                         const std::function<SdfPath(const SdfPath&)>& mapPath);
/// The same entities, added to the destination at once; the entities made.
std::vector<Entity::SPtr> createMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination);
/// Removes from the destination's subtree the marked entity standing for
/// each mesh the source scene's stage holds now (the first one of its
/// path in the recursive walk).
void removeMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination);

} // namespace Ptv::SceneGraph
