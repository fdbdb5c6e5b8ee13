/*
 * Gives every callback of the visitor a default that does nothing and lets the walk go on, so a
 * subclass overrides just the steps it cares about.
 */
#include "scene/SceneGraph/SceneVisitor.h"

namespace Ptv::SceneGraph {

bool SceneVisitor::enterEntity(Entity&)
{
    return true;
}

bool SceneVisitor::enterScene(Scene&)
{
    return true;
}

void SceneVisitor::leaveEntity(Entity&)
{
}

bool SceneVisitor::leaveScene(Scene&)
{
    return true;
}

void SceneVisitor::visitMeshDisplayComponent(MeshDisplayComponent&)
{
}

} // namespace Ptv::SceneGraph
