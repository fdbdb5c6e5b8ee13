/*
 * Checks how the mesh and environment display components store, announce, copy and hash their
 * settings, and how mesh subdivision values convert to and from USD tokens, texts and attributes.
 * DisplaySignals is attached to a component after its starting state is set and records
 * announcements in order, so one expected list proves both which values changed and in what
 * sequence. The expected ids are written as plain numbers and therefore depend on the numbering of
 * the ParameterId enums. The USD tests work on stages held in memory and need no asset on disk.
 */
#include "scene/SceneGraph/Entity.h"
#include "scene/SceneGraph/SceneVisitor.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/entities/MeshSubdivision.h"

#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;
using Ptv::Usd::SdfPath;
using Ptv::Usd::TfToken;
using Ptv::Usd::UsdGeomMesh;
using Ptv::Usd::UsdStage;
using Ptv::Usd::UsdStageRefPtr;
using Ptv::Usd::UsdTimeCode;

namespace {

/// Every announcement of a display component, base ids as "d<id>" and the
/// subclass's as "<id>".
template <class Component>
struct DisplaySignals
{
    // Two connections are needed because the subclass has its own parameterChanged signal with its
    // own id type, which hides the base one. Naming the signal through DisplayComponent and
    // through Component selects each. Base and subclass ids overlap in value, so the "d" prefix
    // keeps them apart in the shared list.
    explicit DisplaySignals(Component& component)
    {
        QObject::connect(&component, &DisplayComponent::parameterChanged, &context,
                         [this](DisplayComponent::ParameterId id) { ids.push_back("d" + std::to_string(id)); });
        QObject::connect(&component, &Component::parameterChanged, &context,
                         [this](typename Component::ParameterId id) { ids.push_back(std::to_string(id)); });
    }
    // Receiver of both connections: when the record goes, Qt drops them, so the lambdas, which
    // hold this, cannot run on a dead record. A QObject cannot be copied, which also keeps the
    // record at the address the lambdas captured.
    QObject context;
    std::vector<std::string> ids;
};

// Overrides the mesh hook alone, so a visit to another kind of component leaves the count as it
// was.
struct MeshCountingVisitor : SceneVisitor
{
    void visitMeshDisplayComponent(MeshDisplayComponent&) override { ++meshes; }
    int meshes = 0;
};

// Reads the value at the default time; the token stays empty if there is none. USD also answers
// with a schema fallback here, so a caller that must prove a value was written has to check
// IsAuthored() as well.
TfToken meshAuthoredToken(const Ptv::Usd::UsdAttribute& attribute)
{
    TfToken token;
    attribute.Get(&token, UsdTimeCode::Default());
    return token;
}

} // namespace

TEST(MeshDisplayComponent, DefaultsNamesAndSetters)
{
    MeshDisplayComponent mesh;
    EXPECT_TRUE(mesh.isVisible());
    EXPECT_EQ(mesh.getSubdivisionMethod(), 0);
    EXPECT_EQ(mesh.getSubdivisionLength(), 10.0f);
    EXPECT_EQ(mesh.getSubdivisionNumber(), 1);
    EXPECT_EQ(mesh.getUSDSubdivisionScheme(), SubdivisionScheme::None);
    EXPECT_EQ(mesh.getUSDInterpolateBoundaryMethod(), InterpolateBoundaryMethod::None);
    EXPECT_EQ(mesh.getUSDFaceVaryingLinearInterpolationMethod(), FaceVaryingLinearInterpolationMethod::None);
    EXPECT_EQ(mesh.getUSDTriangleSubdivisionRule(), TriangleSubdivisionRule::None);
    EXPECT_STREQ(MeshDisplayComponent::getParameterName(MeshDisplayComponent::SubdivisionLength), "subdivision_length");
    EXPECT_STREQ(MeshDisplayComponent::getParameterName(MeshDisplayComponent::USDFaceVaryingLinearInterpolationMethod),
                 "usd_face_varying_linear_interpolation_method");
    // EXPECT_STREQ tells a null pointer from an empty text, so an id without a name must give a
    // real empty string.
    EXPECT_STREQ(MeshDisplayComponent::getParameterName(static_cast<MeshDisplayComponent::ParameterId>(8)), "");
    EXPECT_STREQ(DisplayComponent::getParameterName(DisplayComponent::IsVisible), "is_visible");
    EXPECT_STREQ(DisplayComponent::getParameterName(static_cast<DisplayComponent::ParameterId>(2)), "");

    DisplaySignals announced(mesh);
    // The component is visible already, so this call must stay silent; the next one is a real
    // change and gives "d1".
    mesh.setVisible(true);
    EXPECT_TRUE(announced.ids.empty());
    mesh.setVisible(false);
    EXPECT_TRUE(mesh.setSubdivisionLength(10.0f)) << "an equal value answers true";
    // NaN differs from itself, so storing it twice counts as two changes: both calls answer false
    // and both announce, which gives the two "2" entries below.
    EXPECT_FALSE(mesh.setSubdivisionLength(NAN));
    EXPECT_FALSE(mesh.setSubdivisionLength(NAN));
    EXPECT_FALSE(mesh.setUSDSubdivisionScheme(SubdivisionScheme::Loop));
    EXPECT_EQ(announced.ids, (std::vector<std::string>{"d1", "2", "2", "4"}));
}

TEST(MeshDisplayComponent, CopiesVisibilityAndProgramSettings)
{
    MeshDisplayComponent source;
    source.setVisible(false);
    source.setSubdivisionLength(4.0f);
    source.setUSDSubdivisionScheme(SubdivisionScheme::Bilinear);
    MeshDisplayComponent target;
    DisplaySignals announced(target);
    // Visibility comes first, then the subclass's values. The method and number are equal on both
    // sides and announce nothing, so only "d1" and "2" appear.
    target.copyFrom(&source);
    EXPECT_EQ(announced.ids, (std::vector<std::string>{"d1", "2"}));
    EXPECT_EQ(target.getUSDSubdivisionScheme(), SubdivisionScheme::None) << "the USD mirror is not copied";

    // Another kind of display component shares only the visibility with a mesh. The environment is
    // visible, so the target turns visible again and keeps its length of 4.
    EnvironmentDisplayComponent environment;
    environment.setDomeRadius(1.0f);
    target.copyFrom(&environment);
    EXPECT_TRUE(target.isVisible());
    EXPECT_EQ(target.getSubdivisionLength(), 4.0f);
    target.copyFrom(nullptr);
    // Two ids from the first copy and one for the visibility taken from the environment make
    // three; the null source adds none.
    EXPECT_EQ(announced.ids.size(), 3u);
}

TEST(MeshDisplayComponent, HashesVisibilityAndProgramSettings)
{
    MeshDisplayComponent a;
    MeshDisplayComponent b;
    // The values mirrored from USD stay out of the hash, just as they stay out of copyFrom.
    b.setUSDTriangleSubdivisionRule(TriangleSubdivisionRule::Smooth);
    EXPECT_EQ(a.hash(), b.hash());
    // Both lengths leave the default of 10, so the two zeros really are set. They compare equal
    // although their bits differ, so a hash over the raw bits would tell them apart.
    a.setSubdivisionLength(0.0f);
    b.setSubdivisionLength(-0.0f);
    EXPECT_EQ(a.hash(), b.hash());
    b.setSubdivisionNumber(2);
    EXPECT_NE(a.hash(), b.hash());
    // Puts the number back to its default, so that visibility is the one hashed difference left.
    b.setSubdivisionNumber(1);
    b.setVisible(false);
    EXPECT_NE(a.hash(), b.hash());
}

TEST(MeshDisplayComponent, GlobalTransformsComeFromTheEntitysLocation)
{
    MeshDisplayComponent alone;
    // Without an entity the list is empty, yet the single transform still falls back to the
    // identity, so callers of the singular form need no check of their own.
    EXPECT_TRUE(alone.getGlobalTransforms().empty());
    EXPECT_TRUE(alone.getGlobalTransform().isIdentity());

    auto* location = new LocationComponent;
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    // Row 1, column 3 is the y translation, as the matrices act on column vectors.
    moved(1, 3) = 4.0f;
    location->setLocalTransform(moved);
    auto* display = new MeshDisplayComponent;
    // The display component holds no transform itself. It reaches the location through the entity
    // that joins them, so the y offset of 4 can be read from the display only after this line.
    Entity entity("mesh", location, display, nullptr, nullptr);
    EXPECT_EQ(display->getGlobalTransform()(1, 3), 4.0f);
    Entity withoutLocation("mesh", nullptr, new MeshDisplayComponent, nullptr, nullptr);
    EXPECT_TRUE(withoutLocation.getDisplayComponent()->getGlobalTransform().isIdentity());

    MeshCountingVisitor visitor;
    display->accept(visitor);
    // An environment is dispatched to a different hook, so the count stays at the one from the
    // mesh.
    EnvironmentDisplayComponent().accept(visitor);
    EXPECT_EQ(visitor.meshes, 1);
}

TEST(MeshSubdivision, TokensAndTexts)
{
    using Ptv::Usd::UsdGeomTokens;
    EXPECT_EQ(toUSDToken(SubdivisionScheme::CatmullClark), UsdGeomTokens->catmullClark);
    // A number outside the enumerators maps to the "none" token instead of failing.
    EXPECT_EQ(toUSDToken(static_cast<SubdivisionScheme>(-1)), UsdGeomTokens->none);
    EXPECT_EQ(toUSDToken(TriangleSubdivisionRule::None), UsdGeomTokens->none);
    EXPECT_EQ(toUSDToken(FaceVaryingLinearInterpolationMethod::All), UsdGeomTokens->all);
    EXPECT_EQ(fromUSDToken<InterpolateBoundaryMethod>(UsdGeomTokens->edgeOnly), InterpolateBoundaryMethod::EdgeOnly);
    // An unknown token becomes None, so the caller cannot tell it from a real "none". The text
    // conversion below differs: it answers nullopt for an unknown text and None for "none".
    EXPECT_EQ(fromUSDToken<InterpolateBoundaryMethod>(TfToken("sharp")), InterpolateBoundaryMethod::None);
    // Texts must match exactly; the capital letter is enough for a refusal.
    EXPECT_EQ(fromString<SubdivisionScheme>("Loop"), std::nullopt);
    EXPECT_EQ(fromString<FaceVaryingLinearInterpolationMethod>("corners_plus1"),
              FaceVaryingLinearInterpolationMethod::CornersPlus1);
    EXPECT_EQ(fromString<TriangleSubdivisionRule>("catmull_clark"), TriangleSubdivisionRule::CatmullClark);
    EXPECT_EQ(fromString<InterpolateBoundaryMethod>("none"), InterpolateBoundaryMethod::None);
}

TEST(MeshSubdivision, ReadAndWrittenOnUsdMeshes)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomMesh plain = UsdGeomMesh::Define(stage, SdfPath("/Plain"));
    const UsdGeomMesh loop = UsdGeomMesh::Define(stage, SdfPath("/Loop"));
    loop.CreateSubdivisionSchemeAttr().Set(Ptv::Usd::UsdGeomTokens->loop);

    // Unauthored attributes read as USD's fallbacks.
    EXPECT_EQ(getUSDMeshSubdivisionScheme(plain), SubdivisionScheme::CatmullClark);
    // Nothing is authored on this mesh, but the fallback scheme is Catmull-Clark, so it counts as
    // subdivided.
    EXPECT_TRUE(isUSDMeshSubdivided(plain));
    EXPECT_EQ(MeshDisplayComponent::create(plain)->getUSDSubdivisionScheme(), SubdivisionScheme::CatmullClark);
    EXPECT_EQ(MeshDisplayComponent::create(loop)->getUSDSubdivisionScheme(), SubdivisionScheme::Loop);
    // An invalid mesh gives a component with None throughout, not USD's fallbacks. The token
    // getter likewise answers nullopt, which keeps "no mesh" apart from an authored "none".
    const auto invalid = MeshDisplayComponent::create(UsdGeomMesh());
    EXPECT_EQ(invalid->getUSDSubdivisionScheme(), SubdivisionScheme::None);
    EXPECT_EQ(invalid->getUSDInterpolateBoundaryMethod(), InterpolateBoundaryMethod::None);
    EXPECT_EQ(invalid->getUSDFaceVaryingLinearInterpolationMethod(), FaceVaryingLinearInterpolationMethod::None);
    EXPECT_EQ(invalid->getUSDTriangleSubdivisionRule(), TriangleSubdivisionRule::None);
    EXPECT_EQ(getUSDMeshSubdivisionSchemeToken(UsdGeomMesh()), std::nullopt);

    setUSDMeshInterpolateBoundaryMethod(plain, InterpolateBoundaryMethod::EdgeOnly);
    EXPECT_EQ(meshAuthoredToken(plain.GetInterpolateBoundaryAttr()), Ptv::Usd::UsdGeomTokens->edgeOnly);
    EXPECT_TRUE(plain.GetInterpolateBoundaryAttr().IsAuthored());
    // None has to be written as the token "none". Clearing the attribute would bring back the
    // Catmull-Clark fallback, and the mesh would still count as subdivided.
    setUSDMeshSubdivisionScheme(plain, SubdivisionScheme::None);
    EXPECT_FALSE(isUSDMeshSubdivided(plain));
    setUSDMeshTriangleSubdivisionRule(plain, TriangleSubdivisionRule::None);
    EXPECT_EQ(getUSDMeshTriangleSubdivisionRuleToken(plain), Ptv::Usd::UsdGeomTokens->none);
    setUSDMeshFaceVaryingLinearInterpolationMethod(plain, FaceVaryingLinearInterpolationMethod::Boundaries);
    EXPECT_EQ(getUSDMeshFaceVaryingLinearInterpolationMethod(plain), FaceVaryingLinearInterpolationMethod::Boundaries);
}

TEST(EnvironmentDisplayComponent, DefaultsAndSetters)
{
    EnvironmentDisplayComponent environment;
    EXPECT_TRUE(environment.isVisible());
    EXPECT_EQ(environment.getIntensity(), 0.0f);
    EXPECT_TRUE(environment.getPanoramaTextureName().isNull());
    EXPECT_TRUE(environment.getEnvironmentColorspace().isNull());
    EXPECT_EQ(environment.getDomeMode(), 0);
    EXPECT_EQ(environment.getDomePosition(), (EnvironmentDisplayComponent::Vector{0, 0, 0}));
    EXPECT_EQ(environment.getDomeRadius(), 5000.0f);
    EXPECT_EQ(environment.getDomeWidth(), 1000.0f);
    EXPECT_EQ(environment.getDomeHeight(), 1000.0f);
    EXPECT_EQ(environment.getDomeDepth(), 1000.0f);
    EXPECT_EQ(environment.getDomeRotationAxis(), (EnvironmentDisplayComponent::Vector{0, 1, 0}));
    EXPECT_EQ(environment.getDomeRotationAngle(), 0.0f);
    EXPECT_FALSE(environment.getDomeVisualize());
    EXPECT_STREQ(EnvironmentDisplayComponent::getParameterName(EnvironmentDisplayComponent::DomeRotationAxis),
                 "dome_rotation_axis");
    EXPECT_STREQ(EnvironmentDisplayComponent::getParameterName(static_cast<EnvironmentDisplayComponent::ParameterId>(13)),
                 "");

    DisplaySignals announced(environment);
    // QString treats a null and an empty text as equal, so the null default is not seen as
    // changed.
    environment.setPanoramaTextureName(QString(""));
    EXPECT_TRUE(announced.ids.empty()) << "an empty text equals the null one";
    environment.setDomePosition({0, 0, 1});
    // The repeated position is equal and silent, while the repeated NaN below is announced again;
    // hence one "5" but two "11".
    environment.setDomePosition({0, 0, 1});
    EXPECT_EQ(environment.getDomePosition(), (EnvironmentDisplayComponent::Vector{0, 0, 1}));
    environment.setDomeRotationAngle(NAN);
    environment.setDomeRotationAngle(NAN);
    EXPECT_EQ(announced.ids, (std::vector<std::string>{"5", "11", "11"}));

    environment.setDomeRadius(2.0f);
    environment.setEnvironmentColorspace("sRGB");
    // Returns the angle from NaN to its default, leaving position, radius and colorspace as the
    // values that differ from a new component.
    environment.setDomeRotationAngle(0.0f);
    announced.ids.clear();
    // Position and radius go back to their defaults and are announced as "5" and "6". The
    // colorspace is outside the reset and survives it.
    environment.reset();
    EXPECT_EQ(announced.ids, (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(environment.getEnvironmentColorspace(), "sRGB");
}

TEST(EnvironmentDisplayComponent, CopiesAndHashes)
{
    EnvironmentDisplayComponent source;
    source.setVisible(false);
    source.setIntensity(1.5f);
    source.setDomeDepth(3.0f);
    EnvironmentDisplayComponent target;
    DisplaySignals announced(target);
    // Only values that differ are announced, the base's visibility before the subclass's: "d1",
    // then intensity "0" and depth "9".
    target.copyFrom(&source);
    EXPECT_EQ(announced.ids, (std::vector<std::string>{"d1", "0", "9"}));
    EXPECT_EQ(target.hash(), source.hash());

    MeshDisplayComponent mesh;
    // A mesh passes on its visibility alone, so the intensity of 1.5 from the first copy remains.
    target.copyFrom(&mesh);
    EXPECT_TRUE(target.isVisible());
    EXPECT_EQ(target.getIntensity(), 1.5f);

    EnvironmentDisplayComponent a;
    EnvironmentDisplayComponent b;
    // Minus zero equals the default angle, so the hashes must agree whether or not the setter
    // stores it.
    b.setDomeRotationAngle(-0.0f);
    EXPECT_EQ(a.hash(), b.hash());
    b.setEnvironmentColorspace("raw");
    EXPECT_NE(a.hash(), b.hash());
}
