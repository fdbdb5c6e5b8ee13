#pragma once

#include <functional>
#include <memory>

namespace Ptv::SceneGraph {

class Scene;

/// A depth-first walk over the scenes below a scene, in child-list order, on
/// a stack of its own rather than the call stack: it goes as deep as scenes
/// nest. A scene's child scenes are taken as they are when the walk enters
/// it and held while the walk is below it, so that what the walk calls may
/// add and remove scenes, the one being walked too. The caller deals with
/// the top scene itself and chooses whether a scene listed twice, or under
/// two parents, is offered once per listing or once in all.
class SceneWalk
{
public:
    enum class Step
    {
        /// Walks the scene's child scenes, then leaves the scene.
        Enter,
        /// Goes on after the scene, without walking its child scenes.
        Pass,
        /// Ends the walk.
        Stop
    };
    using EnterFunction = std::function<Step(const std::shared_ptr<Scene>& scene)>;
    using LeaveFunction = std::function<void(Scene& scene)>;

    /// Offers each listing of each scene below `top` to `enter`, a scene
    /// before the scenes below it; `leave`, when given, follows each scene
    /// entered once the scenes below it are walked. False when `enter`
    /// stopped the walk.
    static bool eachListing(const Scene& top, const EnterFunction& enter, const LeaveFunction& leave = {});
    /// The same walk offering each scene once: a scene met again, and `top`
    /// met below itself, is passed.
    static bool eachOnce(const Scene& top, const EnterFunction& enter, const LeaveFunction& leave = {});
};

} // namespace Ptv::SceneGraph
