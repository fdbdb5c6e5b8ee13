#pragma once

namespace Ptv::SceneGraph {

class Entity;
class MeshDisplayComponent;
class Scene;

/// What a walk over a scene tree calls: a scene is entered (false ends its
/// walk), each entity accepted by `enterEntity` shows its display component
/// (mesh display components reach `visitMeshDisplayComponent`), then the
/// child scenes are walked and `leaveScene` gives the walk's result.
class SceneVisitor
{
public:
    virtual ~SceneVisitor() = default;

    virtual bool enterEntity(Entity& entity);
    virtual bool enterScene(Scene& scene);
    virtual void leaveEntity(Entity& entity);
    virtual bool leaveScene(Scene& scene);
    virtual void visitMeshDisplayComponent(MeshDisplayComponent& component);
};

} // namespace Ptv::SceneGraph
