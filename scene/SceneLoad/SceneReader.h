#pragma once

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {
class Scene;
struct Options;
} // namespace Ptv::SceneGraph

namespace Ptv::SceneLoad {

/// One-shot reader of a scene from the device it was made for.
class SceneReader
{
public:
    virtual ~SceneReader() = default;

    /// A new scene owned by the caller, or null when nothing could be read.
    /// The progress manager may be null.
    virtual Ptv::SceneGraph::Scene* read(const Ptv::SceneGraph::Options& options,
                                         Ptv::Core::AbstractProgressManager* progress) = 0;
};

} // namespace Ptv::SceneLoad
