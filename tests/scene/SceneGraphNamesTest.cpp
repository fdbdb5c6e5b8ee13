/*
 * Pins the exact spelling of names and one colour that code elsewhere relies on. A table pairs
 * each computed string with its literal, the parsing functions are then checked in the opposite
 * direction, and last the camera's default background is compared with the sRGB conversion.
 * Nothing here needs a stage or a scene object.
 */
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/MeshSubdivision.h"
#include "scene/entities/SrgbColor.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/CustomData.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ptv::SceneGraph;

// The names other modules spell the same way, in one table.
TEST(SceneGraphNames, SharedTexts)
{
    // Rows that cast 12, 9 or 7 to an enum, or pass a pair such as {2, 0}, hold values outside the
    // named ones: they pin the fallback text, "undefined" or "none".
    const struct
    {
        std::string actual;
        std::string expected;
    } cases[] = {
        {Scene::getLayerName(Scene::LayersLayer), "layers"},
        {Scene::getLayerName(Scene::GeoLayer), "geo"},
        {Scene::getLayerName(Scene::MaterialLayer), "material"},
        {Scene::getLayerName(Scene::LightLayer), "light"},
        {Scene::getLayerName(Scene::CameraLayer), "camera"},
        {Scene::getLayerName(Scene::RenderLayer), "render"},
        {Scene::getLayerName(Scene::AssemblyLayer), "assembly"},
        {Scene::getLayerName(Scene::UndefinedLayer), "undefined"},
        {Scene::getLayerName(static_cast<Scene::LayerID>(12)), "undefined"},
        {getChildSceneNamePrefix(), "scene"},
        {getSceneRootPrimPath().GetString(), "/root"},
        {getUSDStageRootPrimPath().GetString(), "/root"},
        {getSceneGraphLogCategory().toStdString(), "SceneGraph"},
        {getCameraLogCategory().toStdString(), "SceneGraph/Camera"},
        {getMeshProcessingLogCategory().toStdString(), "MeshProcessing"},
        {Ptv::USDTools::getCustomDataKeyPrefix(0), "ostrel:vf:"},
        {Ptv::USDTools::getCustomDataKeyPrefix(1), "ostrel:runtime:"},
        {getNormalMapValueSpaceName({0, 0}), "zero_to_one_ypos"},
        {getNormalMapValueSpaceName({0, 1}), "zero_to_one_yneg"},
        {getNormalMapValueSpaceName({1, 0}), "minus_one_to_one_ypos"},
        {getNormalMapValueSpaceName({1, 1}), "minus_one_to_one_yneg"},
        {getNormalMapValueSpaceName({2, 0}), "undefined"},
        {getNormalMapValueSpaceName({-1, 1}), "undefined"},
        {toString(SubdivisionScheme::CatmullClark), "catmull_clark"},
        {toString(static_cast<SubdivisionScheme>(9)), "none"},
        {toString(InterpolateBoundaryMethod::EdgeAndCorner), "edge_and_corner"},
        {toString(FaceVaryingLinearInterpolationMethod::CornersPlus2), "corners_plus2"},
        {toString(static_cast<FaceVaryingLinearInterpolationMethod>(7)), "none"},
        {toString(TriangleSubdivisionRule::Smooth), "smooth"},
    };
    // A mismatch does not end the loop, so one run reports every row that differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    EXPECT_EQ(parseNormalMapValueSpaceName("minus_one_to_one_yneg"), NormalMapValueSpace(1, 1));
    EXPECT_EQ(parseNormalMapValueSpaceName("zero_to_one_yneg"), NormalMapValueSpace(0, 1));
    // Writing and parsing are not symmetric here: the pair {2, 0} is written as "undefined", but
    // that text parses to no value instead of to a pair.
    EXPECT_EQ(parseNormalMapValueSpaceName("undefined"), std::nullopt);
    EXPECT_EQ(parseNormalMapValueSpaceName(""), std::nullopt);
    // Parsing is case sensitive: the scheme is written "catmull_clark", and capitals make it
    // unknown.
    EXPECT_EQ(fromString<SubdivisionScheme>("Catmull_Clark"), std::nullopt);
    EXPECT_EQ(fromString<SubdivisionScheme>("loop"), SubdivisionScheme::Loop);

    // The camera's default background: sRGB grey 32 made linear.
    const Ptv::Module::ColorRGBA& grey = CameraComponent::Parameters().clearColor;
    // 32 / 255 is about 0.1255, above the linear toe of the sRGB curve, so ((0.1255 + 0.055) /
    // 1.055) ^ 2.4 gives about 0.01444.
    EXPECT_NEAR(grey.r, 0.0144438f, 1e-7f);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_EQ(grey.a, 1.0f);
    EXPECT_EQ(grey.r, getDefaultBackgroundColor().r);
    EXPECT_NEAR(srgbToLinear(32.0f / 255.0f), grey.r, 1e-7f);
    // 0.04 lies just below the curve's threshold of 0.04045, so this takes the other branch, a
    // plain division.
    EXPECT_FLOAT_EQ(srgbToLinear(0.04f), 0.04f / 12.92f);
}
