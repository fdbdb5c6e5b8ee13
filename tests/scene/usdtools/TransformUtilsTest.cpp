/*
 * Checks helpers for transforms: copying and replacing the op stack of a prim, finding the nearest
 * ancestor that really moves, and converting, splitting and rebuilding matrices. The op tests
 * author a stack on a fresh stage, call one helper and read back the op names and values. The
 * matrix tests need no stage and rest on two conventions: USD matrices act on row vectors with the
 * translation in the last row, while entity matrices act on column vectors. The last test covers
 * typed attribute reads and the exception they throw.
 */
#include "scene/usdtools/TransformUtils.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomXform.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

// Gives the names in the order of the stack, including type and suffix, so one comparison covers
// which ops exist, their suffixes and their order.
std::vector<std::string> opNames(const UsdGeomXformable& xformable)
{
    std::vector<std::string> names;
    for (const UsdGeomXformOp& op : xformable.GetOrderedXformOps())
        names.push_back(op.GetOpName().GetString());
    return names;
}

TEST(TransformUtilsTest, CopyingAStackKeepsOpsOrderAndDefaultValues)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform source = UsdGeomXform::Define(stage, path("/Source"));
    source.AddTranslateOp().Set(GfVec3d(1, 2, 3));
    source.AddTranslateOp().Set(GfVec3d(9, 9, 9), UsdTimeCode(4)); // refused: same name
    source.AddRotateXYZOp(UsdGeomXformOp::PrecisionFloat, TfToken("r")).Set(GfVec3f(10, 20, 30));
    const UsdGeomXformOp scale = source.AddScaleOp();
    scale.Set(GfVec3f(2, 2, 2));
    // Leaves the scale with a default of 2 and a sample of 5 at time 1, so the checks can tell
    // which of the two was copied.
    scale.Set(GfVec3f(5, 5, 5), UsdTimeCode(1));
    const UsdGeomXform destination = UsdGeomXform::Define(stage, path("/Destination"));
    // An op already on the destination, which the copy has to replace and not extend.
    destination.AddRotateYOp().Set(45.0f);

    copyXformOps(source, destination);

    EXPECT_EQ(opNames(destination),
              (std::vector<std::string>{"xformOp:translate", "xformOp:rotateXYZ:r", "xformOp:scale"}));
    const std::vector<UsdGeomXformOp> ops = destination.GetOrderedXformOps();
    GfVec3d translate;
    GfVec3f rotate;
    GfVec3f scaled;
    EXPECT_TRUE(ops[0].Get(&translate));
    EXPECT_TRUE(ops[1].Get(&rotate));
    EXPECT_TRUE(ops[2].Get(&scaled));
    EXPECT_EQ(translate, GfVec3d(1, 2, 3));
    EXPECT_EQ(rotate, GfVec3f(10, 20, 30));
    EXPECT_EQ(scaled, GfVec3f(2, 2, 2));
    EXPECT_EQ(ops[1].GetPrecision(), UsdGeomXformOp::PrecisionFloat);
    EXPECT_EQ(ops[2].GetAttr().GetNumTimeSamples(), 0u); // samples are not copied
}

// An inverse op set to a translation of (4, 5, 6) arrives as a plain op with (-4, -5, -6), so the
// inversion moves into the matrix itself. An op without a value is still copied and stays without
// one.
TEST(TransformUtilsTest, InverseMatrixOpsBecomePlainOpsOfTheInverse)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform source = UsdGeomXform::Define(stage, path("/Source"));
    GfMatrix4d matrix(1.0);
    matrix.SetTranslate(GfVec3d(4, 5, 6));
    source.AddTransformOp(UsdGeomXformOp::PrecisionDouble, TfToken(), true).Set(matrix);
    source.AddTranslateOp(UsdGeomXformOp::PrecisionDouble, TfToken("empty"));
    const UsdGeomXform destination = UsdGeomXform::Define(stage, path("/Destination"));
    copyXformOps(source, destination);
    const std::vector<UsdGeomXformOp> ops = destination.GetOrderedXformOps();
    // Stops the test before the indexing below if an op is missing.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_FALSE(ops[0].IsInverseOp());
    GfMatrix4d copied;
    EXPECT_TRUE(ops[0].Get(&copied));
    EXPECT_EQ(copied.ExtractTranslation(), GfVec3d(-4, -5, -6));
    EXPECT_EQ(ops[1].GetName(), TfToken("xformOp:translate:empty"));
    EXPECT_FALSE(ops[1].GetAttr().HasValue());
}

TEST(TransformUtilsTest, Suffixes)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform xform = UsdGeomXform::Define(stage, path("/X"));
    EXPECT_EQ(getXformOpSuffix(xform.AddTranslateOp()), TfToken());
    EXPECT_EQ(getXformOpSuffix(xform.AddTranslateOp(UsdGeomXformOp::PrecisionDouble, TfToken("pivot"))),
              TfToken("pivot"));
    // The suffix is everything after the op type, so one that contains a colon comes back whole.
    EXPECT_EQ(getXformOpSuffix(xform.AddTransformOp(UsdGeomXformOp::PrecisionDouble, TfToken("a:b"))), TfToken("a:b"));
}

// The last op in the stack acts on points first, so the turn happens before the translation. Minus
// 90 degrees about X takes +Z to +Y.
TEST(TransformUtilsTest, YUpRotationIsAFloatOpAppendedLast)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform xform = UsdGeomXform::Define(stage, path("/X"));
    xform.AddTranslateOp().Set(GfVec3d(1, 0, 0));
    addYUpRotateXOp(xform);
    EXPECT_EQ(opNames(xform), (std::vector<std::string>{"xformOp:translate", "xformOp:rotateX:yUp"}));
    const UsdGeomXformOp op = xform.GetOrderedXformOps().back();
    EXPECT_EQ(op.GetTypeName(), SdfValueTypeNames->Float);
    float angle = 0;
    EXPECT_TRUE(op.Get(&angle));
    EXPECT_EQ(angle, -90.0f);
}

TEST(TransformUtilsTest, SetLocalTransformLeavesOneMatrixOp)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform xform = UsdGeomXform::Define(stage, path("/X"));
    xform.AddTranslateOp().Set(GfVec3d(1, 0, 0));
    xform.AddRotateZOp().Set(90.0f);
    xform.AddScaleOp().Set(GfVec3f(2, 2, 2));
    GfMatrix4d matrix(1.0);
    matrix.SetTranslate(GfVec3d(7, 8, 9));
    // The three ops give way to one matrix op, written at time 3 and read back at the same time.
    EXPECT_TRUE(setLocalTransform(xform, matrix, UsdTimeCode(3)));
    EXPECT_EQ(opNames(xform), (std::vector<std::string>{"xformOp:transform"}));
    EXPECT_EQ(getLocalTransform(xform, UsdTimeCode(3)), matrix);
    // An invalid xformable is refused with false.
    EXPECT_FALSE(setLocalTransform(UsdGeomXformable(), matrix, UsdTimeCode(3)));
}

TEST(TransformUtilsTest, TransformedXformableIsTheNearestNonIdentity)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomXform::Define(stage, path("/Parent")).AddTranslateOp().Set(GfVec3d(0, 1, 0));
    const UsdGeomXform child = UsdGeomXform::Define(stage, path("/Parent/Child"));
    // The child has an op, but its value is the identity, so the search has to go by the matrix
    // and pass on to the parent.
    child.AddTranslateOp().Set(GfVec3d(0, 0, 0));
    const std::optional<UsdGeomXformable> found = findTransformedXformable(child, UsdTimeCode::Default());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetPath(), path("/Parent"));
    // Neither this prim nor anything above it has a transform, so nothing is found.
    EXPECT_FALSE(findTransformedXformable(UsdGeomXform::Define(stage, path("/Root")), UsdTimeCode::Default()));
}

// Eigen stores by column and Gf by row, so copying by storage index transposes the written matrix.
// Element (0, 3) sits at index 3 * 4 + 0 = 12, which is row 3, column 0 in Gf; (1, 0) sits at
// index 1, which is row 0, column 1.
TEST(TransformUtilsTest, EntityMatricesConvertByStorageIndex)
{
    Eigen::Matrix4f entity = Eigen::Matrix4f::Identity();
    entity(0, 3) = 5; // translation in the last column (column vectors)
    entity(1, 0) = 2;
    const GfMatrix4d usd = toGfMatrix4d(entity);
    EXPECT_EQ(usd[3][0], 5.0); // ... is USD's translation row
    EXPECT_EQ(usd[0][1], 2.0);
    EXPECT_EQ(usd.ExtractTranslation(), GfVec3d(5, 0, 0));
    EXPECT_EQ(fromGfMatrix4d(usd), entity);
    GfMatrix4d precise(1.0);
    precise[3][1] = 0.1;
    // The double narrows to the nearest float on the way back.
    EXPECT_EQ(fromGfMatrix4d(precise)(1, 3), 0.1f);
}

TEST(TransformUtilsTest, DecomposeAndComposeRoundTrip)
{
    GfMatrix4d scale;
    scale.SetScale(GfVec3d(2, 3, 4));
    GfMatrix4d rotate;
    rotate.SetRotate(GfRotation(GfVec3d(0, 0, 1), 90));
    GfMatrix4d translate;
    translate.SetTranslate(GfVec3d(1, 2, 3));
    // With row vectors the leftmost factor acts first: scale, then rotate, then translate.
    const GfMatrix4d matrix = scale * rotate * translate;

    const TransformComponents parts = decomposeTransform(matrix);
    EXPECT_NEAR(parts.scale[0], 2, 1e-12);
    EXPECT_NEAR(parts.scale[1], 3, 1e-12);
    EXPECT_NEAR(parts.scale[2], 4, 1e-12);
    EXPECT_EQ(parts.translation, GfVec3d(1, 2, 3));
    // A quarter turn has a quaternion with cos 45 and sin 45 degrees, both the square root of 0.5.
    // The checks take absolute values because a quaternion and its negative are the same rotation.
    const double halfTurn = std::sqrt(0.5);
    EXPECT_NEAR(std::abs(parts.rotation.GetReal()), halfTurn, 1e-12);
    EXPECT_NEAR(std::abs(parts.rotation.GetImaginary()[2]), halfTurn, 1e-12);
    EXPECT_NEAR(parts.rotation.GetImaginary()[0], 0, 1e-12);

    const GfMatrix4d composed = composeTransform(parts.rotation, GfVec3f(parts.scale), GfVec3f(parts.translation));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(composed[i][j], matrix[i][j], 1e-6) << i << "," << j;
    }
    GfVec3d point = matrix.Transform(GfVec3d(1, 0, 0));
    EXPECT_NEAR(point[0], 1, 1e-12); // scaled by 2, turned onto +y, moved by (1, 2, 3)
    EXPECT_NEAR(point[1], 4, 1e-12);
}

TEST(TransformUtilsTest, AZeroRowGivesAZeroScale)
{
    GfMatrix4d matrix(1.0);
    // Clears the y row of the identity, so its length, and with it the y scale, is exactly 0.
    matrix[1][0] = 0;
    matrix[1][1] = 0;
    EXPECT_EQ(decomposeTransform(matrix).scale[1], 0.0);
}

TEST(TransformUtilsTest, TypedReadsThrowTheAttributeName)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 2);
    // Two quads give two face counts of 4, which shows that the read works with the matching type.
    EXPECT_EQ(getUSDAttributeValue<VtArray<int>>(mesh.GetFaceVertexCountsAttr(), UsdTimeCode::Default()),
              (VtArray<int>{4, 4}));
    try {
        getUSDAttributeValue<std::string>(mesh.GetFaceVertexCountsAttr(), UsdTimeCode::Default());
        // Reached only if the mismatched type did not throw; without it the test would pass in
        // silence.
        ADD_FAILURE() << "no exception";
    } catch (const NoAttributeValueException& exception) {
        EXPECT_EQ(exception.name, TfToken("faceVertexCounts"));
    }
}

} // namespace
