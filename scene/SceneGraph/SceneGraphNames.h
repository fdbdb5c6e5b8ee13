#pragma once

// Names shared by the scene graph and the modules around it: the prefix of
// generated child scene names, the root prim path of scene stages, the log
// categories, and the texts of normal-map value spaces.

#include <optional>
#include <string>
#include <utility>

#include <QString>

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"

namespace Ptv::SceneGraph {

/// "scene": unnamed child scenes are called scene1, scene2, ...
const std::string& getChildSceneNamePrefix();
/// "/root": the prim under which a scene stage's content lives.
const SdfPath& getSceneRootPrimPath();

/// "SceneGraph": USD material conversion, stage utilities, shader
/// descriptions.
const QString& getSceneGraphLogCategory();
/// "SceneGraph/Camera": values the camera component refuses.
const QString& getCameraLogCategory();
/// "MeshProcessing": mesh preparation for rendering.
const QString& getMeshProcessingLogCategory();

/// A normal map's value space: range 0 (zero to one) or 1 (minus one to
/// one), and y pointing up (flip 0) or down (any other flip).
using NormalMapValueSpace = std::pair<int, int>;
/// "zero_to_one_ypos", "zero_to_one_yneg", "minus_one_to_one_ypos",
/// "minus_one_to_one_yneg"; "undefined" for any other range.
const std::string& getNormalMapValueSpaceName(const NormalMapValueSpace& valueSpace);
/// The value space of one of the four texts (flip 0 or 1); nothing for any
/// other text, "undefined" included.
std::optional<NormalMapValueSpace> parseNormalMapValueSpaceName(const std::string& text);

} // namespace Ptv::SceneGraph
