/*
 * Hands out fixed names by reference, each built on the first call to its function and shared from
 * then on. The two value-space functions translate between a number pair and its text through one
 * table, so both directions depend on the same order of entries.
 */
#include "scene/SceneGraph/SceneGraphNames.h"

#include <array>

namespace Ptv::SceneGraph {

namespace {

/// Indexed by range * 2 + flip; the last entry is "undefined".
const std::array<std::string, 5>& normalMapValueSpaceNames()
{
    static const std::array<std::string, 5> names{"zero_to_one_ypos", "zero_to_one_yneg", "minus_one_to_one_ypos",
                                                  "minus_one_to_one_yneg", "undefined"};
    return names;
}

} // namespace

const std::string& getChildSceneNamePrefix()
{
    static const std::string prefix("scene");
    return prefix;
}

const SdfPath& getSceneRootPrimPath()
{
    static const SdfPath path("/root");
    return path;
}

const QString& getSceneGraphLogCategory()
{
    static const QString category(QStringLiteral("SceneGraph"));
    return category;
}

const QString& getCameraLogCategory()
{
    static const QString category(QStringLiteral("SceneGraph/Camera"));
    return category;
}

const QString& getMeshProcessingLogCategory()
{
    static const QString category(QStringLiteral("MeshProcessing"));
    return category;
}

const std::string& getNormalMapValueSpaceName(const NormalMapValueSpace& valueSpace)
{
    const auto& names = normalMapValueSpaceNames();
    // The range picks a pair of entries, so it is checked before it becomes an index: range 2
    // would reach entry 4 or the place past the end.
    if (valueSpace.first != 0 && valueSpace.first != 1)
        return names[4];
    return names[std::size_t(valueSpace.first * 2 + (valueSpace.second != 0 ? 1 : 0))];
}

std::optional<NormalMapValueSpace> parseNormalMapValueSpaceName(const std::string& text)
{
    const auto& names = normalMapValueSpaceNames();
    // Undoes the index: entry 3 gives range 3 / 2 = 1 and flip 3 % 2 = 1.
    for (int i = 0; i < 4; ++i) {
        if (names[std::size_t(i)] == text)
            return NormalMapValueSpace{i / 2, i % 2};
    }
    return std::nullopt;
}

} // namespace Ptv::SceneGraph
