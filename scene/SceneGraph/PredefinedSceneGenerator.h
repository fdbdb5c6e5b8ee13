#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

namespace Ptv::SceneGraph {

class ISceneGenerator;

/// One built-in primitive that can be turned into a scene: its identifier,
/// its generator and its translated label.
struct PredefinedSceneGenerator
{
    std::string id;
    std::shared_ptr<ISceneGenerator> generator;
    QString label;
};

/// The built-in primitives, in this order: "cube", "cylinder", "plane",
/// "plane_hires", "sphere", sized in centimetres (metres per unit 0.01 in
/// single precision). New generators on every call.
std::vector<PredefinedSceneGenerator> getPredefinedSceneGenerators();

} // namespace Ptv::SceneGraph
