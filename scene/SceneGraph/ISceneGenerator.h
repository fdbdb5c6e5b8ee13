#pragma once

#include <memory>

namespace Ptv::SceneGraph {

class Scene;
struct Options;

/// Makes a new scene holding one procedurally built primitive.
class ISceneGenerator
{
public:
    virtual ~ISceneGenerator() = default;

    /// A new scene built with the options; each call gives another scene.
    virtual std::shared_ptr<Scene> getRawScene(const Options& options) const = 0;

    /// Metres per scene unit of the scenes built (1.0 unless set).
    double metersPerUnit = 1.0;
};

} // namespace Ptv::SceneGraph
