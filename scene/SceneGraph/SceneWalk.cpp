/*
 * Walks a scene tree with a vector of frames, each holding an entered scene, a copy of its child
 * list and the index of the next child. The last frame is the scene being walked, and an exhausted
 * frame is popped and left. `eachOnce` runs the same loop and filters repeats by scene address
 * before they reach `enter`.
 */
#include "scene/SceneGraph/SceneWalk.h"

#include "scene/SceneGraph/Scene.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::SceneGraph {

bool SceneWalk::eachListing(const Scene& top, const EnterFunction& enter, const LeaveFunction& leave)
{
    struct Frame
    {
        /// Null for the top scene, which the caller holds.
        std::shared_ptr<Scene> scene;
        std::vector<std::shared_ptr<Scene>> children;
        size_t next = 0;
    };
    std::vector<Frame> frames;
    frames.push_back({nullptr, top.getScenes()});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.children.size()) {
            // Moved out first, since the pop destroys the frame; `left` keeps the scene alive
            // through `leave`.
            const std::shared_ptr<Scene> left = std::move(frame.scene);
            frames.pop_back();
            if (left && leave)
                leave(*left);
            continue;
        }
        std::shared_ptr<Scene> child = frame.children[frame.next++];
        switch (enter(child)) {
        case Step::Stop:
            // Scenes still on the stack get no `leave` call.
            return false;
        case Step::Pass:
            break;
        case Step::Enter: {
            std::vector<std::shared_ptr<Scene>> children = child->getScenes();
            // May reallocate `frames`, so `frame` must not be used after this.
            frames.push_back({std::move(child), std::move(children)});
            break;
        }
        }
    }
    return true;
}

bool SceneWalk::eachOnce(const Scene& top, const EnterFunction& enter, const LeaveFunction& leave)
{
    std::unordered_set<const Scene*> offered{&top};
    return eachListing(
        top,
        [&](const std::shared_ptr<Scene>& scene) {
            return offered.insert(scene.get()).second ? enter(scene) : Step::Pass;
        },
        leave);
}

} // namespace Ptv::SceneGraph
