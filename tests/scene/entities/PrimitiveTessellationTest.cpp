// The tessellated primitives: point order, texture coordinates, normals,
// counts and the authored attributes.

#include "scene/entities/PrimitiveTessellation.h"

#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Ptv::SceneGraph;
using namespace Ptv::Usd;

namespace {

/// A freshly defined mesh and what the tessellators wrote into it.
class Tessellated
{
public:
    // Each instance owns a private in-memory stage, so several shapes can be tessellated in one
    // test without touching one another.
    Tessellated()
        : stage(UsdStage::CreateInMemory())
        , mesh(UsdGeomMesh::Define(stage, SdfPath("/Mesh")))
    {
    }

    std::vector<GfVec3f> points() const { return read<GfVec3f>(mesh.GetPointsAttr()); }
    std::vector<GfVec3f> normals() const { return read<GfVec3f>(mesh.GetNormalsAttr()); }
    std::vector<GfVec2f> uvs() const
    {
        return read<GfVec2f>(UsdGeomPrimvarsAPI(mesh.GetPrim()).GetPrimvar(TfToken("st")).GetAttr());
    }
    std::vector<int> counts() const { return read<int>(mesh.GetFaceVertexCountsAttr()); }
    std::vector<int> indices() const { return read<int>(mesh.GetFaceVertexIndicesAttr()); }
    TfToken scheme() const
    {
        TfToken value;
        mesh.GetSubdivisionSchemeAttr().Get(&value);
        return value;
    }

    // Declared before mesh because members are initialised in declaration order, and mesh is
    // defined on this stage.
    UsdStageRefPtr stage;
    UsdGeomMesh mesh;

private:
    // The result of Get is not looked at, so an attribute without a value reads as an empty
    // vector, the same as an authored empty array.
    template <class T>
    static std::vector<T> read(const UsdAttribute& attribute)
    {
        VtArray<T> values;
        attribute.Get(&values);
        return std::vector<T>(values.begin(), values.end());
    }
};

// Copies the values in [from, from + count). The range is not checked, so the caller must know
// that enough values exist.
std::vector<GfVec3f> firstOf(const std::vector<GfVec3f>& values, size_t count, size_t from = 0)
{
    return std::vector<GfVec3f>(values.begin() + std::ptrdiff_t(from), values.begin() + std::ptrdiff_t(from + count));
}

// Every triangle's right-hand normal points along the stored normal.
void expectTrianglesFaceTheirNormals(const Tessellated& shape)
{
    const auto points = shape.points();
    const auto normals = shape.normals();
    // Three consecutive points make one triangle; the index array is not consulted. Writing t + 2
    // < size() rather than subtracting from the unsigned size keeps an empty mesh from wrapping
    // around. An empty mesh therefore passes without a check.
    for (size_t t = 0; t + 2 < points.size(); t += 3) {
        const GfVec3f a = points[t + 1] - points[t];
        const GfVec3f b = points[t + 2] - points[t];
        // The cross product of the two edges leaving the first corner. Its length is twice the
        // triangle's area, and its direction follows the winding.
        const GfVec3f cross(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
        const float area = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
        if (area < 1e-6f)
            continue; // triangles at poles and disc centres have no area
        // The first corner's normal stands for the whole triangle. A positive dot product accepts
        // smooth normals that lean away from the flat one.
        const GfVec3f& n = normals[t];
        EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0.0f) << "triangle " << t / 3;
    }
}

TEST(PrimitiveTessellationTest, BoxFacesAndFlip)
{
    Tessellated box;
    // Edge length 2 around the origin spans -1 to 1. Six faces of two triangles with three
    // unshared points each give 36 points.
    tessellateBox(box.mesh, {2, 2, 2}, {0, 0, 0}, false, true);
    EXPECT_EQ(box.points().size(), 36u);
    // The first face lies at x = -1. Its first two edges are (0, 0, 2) and (0, 2, 0), whose cross
    // product is (-4, 0, 0), so the winding faces outwards.
    EXPECT_EQ(firstOf(box.points(), 6),
              (std::vector<GfVec3f>{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, 1, 1}}));
    const auto uvs = box.uvs();
    EXPECT_EQ(std::vector<GfVec2f>(uvs.begin(), uvs.begin() + 6),
              (std::vector<GfVec2f>{{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(box.normals()[0], GfVec3f(-1, 0, 0));
    expectTrianglesFaceTheirNormals(box);

    Tessellated flipped;
    tessellateBox(flipped.mesh, {2, 2, 2}, {0, 0, 0}, true, true);
    // Flipping exchanges the corners (-1, -1, 1) and (-1, 1, -1) in both triangles. The winding
    // then faces +x, and the normals must turn with it.
    EXPECT_EQ(firstOf(flipped.points(), 6),
              (std::vector<GfVec3f>{{-1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}}));
    EXPECT_EQ(firstOf(flipped.normals(), 6), std::vector<GfVec3f>(6, GfVec3f(1, 0, 0)));
    expectTrianglesFaceTheirNormals(flipped);

    Tessellated moved;
    tessellateBox(moved.mesh, {2, 4, 6}, {10, 0, 0}, false, false);
    // The minimum corner is centre minus half the size: 10 - 1, 0 - 2 and 0 - 3.
    EXPECT_EQ(moved.points()[0], GfVec3f(9, -2, -3));
    EXPECT_FALSE(moved.mesh.GetNormalsAttr().HasAuthoredValue());
}

TEST(PrimitiveTessellationTest, PlaneGridOrder)
{
    Tessellated plane;
    tessellatePlane(plane.mesh, 2, 2, 1, 1, true);
    EXPECT_EQ(plane.points(),
              (std::vector<GfVec3f>{{1, 0, -1}, {-1, 0, -1}, {1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {-1, 0, 1}}));
    // With x and z from -1 to 1 these are u = (x + 1) / 2 and v = (1 - z) / 2, so the first point
    // (1, 0, -1) gets (1, 1).
    EXPECT_EQ(plane.uvs(), (std::vector<GfVec2f>{{1, 1}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {0, 0}}));
    EXPECT_EQ(plane.normals(), std::vector<GfVec3f>(6, GfVec3f(0, 1, 0)));
    expectTrianglesFaceTheirNormals(plane);

    Tessellated hires;
    tessellatePlane(hires.mesh, 1, 1, 256, 256, false);
    // 256 x 256 cells x 6 points = 393,216, a large grid that must still be produced in full.
    EXPECT_EQ(hires.points().size(), 393216u);

    // Zero cells along one axis leaves nothing to draw, so points and counts are both empty even
    // though the other axis has four.
    Tessellated none;
    tessellatePlane(none.mesh, 1, 1, 0, 4, true);
    EXPECT_TRUE(none.points().empty());
    EXPECT_TRUE(none.counts().empty());
}

TEST(PrimitiveTessellationTest, SphereFromPoleToPole)
{
    Tessellated sphere;
    // 2 x 3 cells x 6 points = 36. Cells touching a pole keep all six points, although one of
    // their triangles collapses there.
    tessellateSphere(sphere.mesh, 1, 2, 3, {0, 5, 0}, true);
    const auto points = sphere.points();
    ASSERT_EQ(points.size(), 36u);
    EXPECT_FLOAT_EQ(points[0][1], 4.0f); // the lower pole
    EXPECT_EQ(sphere.uvs()[0], GfVec2f(0, 0));
    const auto normals = sphere.normals();
    // On a unit sphere the normal equals the position minus the centre, so its y is the point's y
    // less 5.
    for (size_t k = 0; k < points.size(); ++k)
        EXPECT_NEAR(normals[k][1], points[k][1] - 5.0f, 1e-5f);
    expectTrianglesFaceTheirNormals(sphere);
}

TEST(PrimitiveTessellationTest, CylinderCapsAndWall)
{
    Tessellated cylinder;
    tessellateCylinder(cylinder.mesh, 1, 2, 1, 3, 1, {0, 0, 0}, true);
    const auto points = cylinder.points();
    const auto normals = cylinder.normals();
    // Top cap, wall and bottom cap take 3 cells x 6 points = 18 points each, 54 in all and 18
    // triangles.
    ASSERT_EQ(points.size(), 54u);
    EXPECT_EQ(cylinder.counts(), std::vector<int>(18, 3));
    // One k walks the three blocks together: the top cap starts at 0, the wall at 18 and the
    // bottom cap at 36. The block order is part of what is checked.
    for (size_t k = 0; k < 18; ++k) {
        EXPECT_EQ(normals[k], GfVec3f(0, 1, 0));
        EXPECT_FLOAT_EQ(points[k][1], 1.0f);
        EXPECT_NEAR(normals[36 + k][1], -1.0f, 1e-6f);
        EXPECT_NEAR(points[36 + k][1], -1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(normals[18 + k][1], 0.0f);
    }
    expectTrianglesFaceTheirNormals(cylinder);
    // Disc texture coordinates run from 0 at the centre to -1 at the rim.
    EXPECT_EQ(cylinder.uvs()[1], GfVec2f(0, -1));
}

TEST(PrimitiveTessellationTest, AuthoredTopology)
{
    Tessellated box;
    tessellateBox(box.mesh, {1, 1, 1}, {0, 0, 0}, false, false);
    std::vector<int> identity(36);
    for (int i = 0; i < 36; ++i)
        identity[size_t(i)] = i;
    // Points are not shared between triangles, so index i is simply i.
    EXPECT_EQ(box.indices(), identity);
    EXPECT_EQ(box.counts(), std::vector<int>(12, 3));
    // The scheme none makes USD treat the mesh as plain polygons instead of smoothing it by
    // subdivision.
    EXPECT_EQ(box.scheme(), UsdGeomTokens->none);
}

TEST(PrimitiveTessellationTest, HugeCountsAreCappedNotWrapped)
{
    // 65,536 x 65,536 x 6 wraps to 0 in 32 bits and exceeds the cap.
    Tessellated plane;
    tessellatePlane(plane.mesh, 1, 1, 65536, 65536, true);
    EXPECT_TRUE(plane.points().empty());
    Tessellated sphere;
    // 100,000 x 100,000 x 6 is 60,000,000,000, which leaves 4,165,425,152 in 32 bits. Unlike the
    // plane's count, the wrapped value is not zero.
    tessellateSphere(sphere.mesh, 1, 100000, 100000, {0, 0, 0}, false);
    EXPECT_TRUE(sphere.points().empty());
    Tessellated cylinder;
    tessellateCylinder(cylinder.mesh, 1, 1, 100000, 100000, 1, {0, 0, 0}, false);
    EXPECT_TRUE(cylinder.points().empty());
    // The scheme is authored even when the count is refused and no points are written.
    EXPECT_EQ(cylinder.scheme(), UsdGeomTokens->none);
}

TEST(PrimitiveTessellationTest, DiscPoints)
{
    struct Case
    {
        uint32_t segment;
        uint32_t ring;
        GeneratorVector expected;
    };
    // Four segments, two rings, radius 2: θ = (4 - s) / 4 · 2π − π/2.
    const std::vector<Case> cases = {
        {0, 0, {0, 0, 0}},
        {0, 2, {0, 0, -2}},  // θ = 3π/2
        {1, 1, {-1, 0, 0}},  // θ = π
        {2, 2, {0, 0, 2}},   // θ = π/2
        {3, 2, {2, 0, 0}},   // θ = 0
    };
    for (const Case& c : cases) {
        // For segment 1, ring 1 the distance is 1 / 2 · 2 = 1 and θ is π, giving (-1, 0, 0). Ring
        // 0 is the centre. The tolerance absorbs cosines and sines that are not exactly 0.
        const GeneratorVector p = getDiscPoint(4, 2, c.segment, c.ring, 2);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[size_t(k)], c.expected[size_t(k)], 1e-6f) << c.segment << " " << c.ring;
    }
}

} // namespace
