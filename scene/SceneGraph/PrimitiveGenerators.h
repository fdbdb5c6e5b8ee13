#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/UsdGeomMesh.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Ptv::SceneGraph {

class Scene;
struct Options;

/// Three floats (x, y, z) of the primitive generators' arguments.
using GeneratorVector = std::array<float, 3>;

/// A length argument of a generator: negative values and NaN become 0.
float clampGeneratorLength(float value);

/// "default": the material of every generated primitive.
const std::string& getDefaultMaterialName();
/// The translation of "Default", taken on first use.
const std::string& getDefaultMaterialDisplayName();

/// A new scene over a stage holding one mesh under "/root", named
/// `meshName` and shown as the translation of `displayName`, filled by
/// `fill` and bound to the default material.
std::shared_ptr<Scene> createPrimitiveScene(double metersPerUnit, const Options& options, const char* meshName,
                                            const char* displayName, const std::function<void(UsdGeomMesh&)>& fill);

} // namespace Ptv::SceneGraph
