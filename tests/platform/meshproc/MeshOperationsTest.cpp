// The mesh-processing layer: attribute bookkeeping of the surface mesh and
// the logic of its operations (which elements, which names, which counts).

#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/SurfaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace Ptv::MeshProc;

namespace {

// A row of unit quads along x in the plane z = 0 (quad i spans x = i..i+1).
SurfaceMesh32f quadRowMesh(uint32_t quads)
{
    SurfaceMesh32f mesh;
    // One more column than quads is needed, so the loop runs to quads inclusive. Vertex 2i is the
    // bottom and 2i + 1 the top of column i; two quads give 6 vertices.
    for (uint32_t i = 0; i <= quads; ++i) {
        const float x = float(i);
        const float bottom[] = {x, 0, 0};
        const float top[] = {x, 1, 0};
        mesh.add_vertex(bottom);
        mesh.add_vertex(top);
    }
    for (uint32_t i = 0; i < quads; ++i) {
        // Bottom left, bottom right, top right, top left: counter-clockwise seen from +z. Quad 0
        // is 0 2 3 1 and quad 1 is 2 4 5 3, so neighbours share the two vertices of their common
        // column, and the expected index lists in the tests depend on this order.
        const uint32_t quad[] = {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
        mesh.add_polygon(quad);
    }
    return mesh;
}

// UVs equal to the x, y of each vertex, as a vertex attribute.
AttributeId addPlanarUVs(SurfaceMesh32f& mesh, AttributeElement element = AttributeElement::Vertex)
{
    std::vector<float> uvs;
    for (uint32_t v = 0; v < mesh.get_num_vertices(); ++v)
        uvs.insert(uvs.end(), {mesh.get_position(v)[0], mesh.get_position(v)[1]});
    // The buffer holds one pair per vertex, so the element passed in must have as many members as
    // the mesh has vertices.
    const AttributeId id = mesh.create_attribute<float>("primvars:st", element, AttributeUsage::UV, 2, uvs);
    return id;
}

double triangleArea(const SurfaceMesh32f& mesh, uint32_t f)
{
    // Reads the first three vertices of the facet and ignores z, so it suits triangles in an xy
    // plane. (0,0), (2,0), (2,1) gives 0.5 * (2 * 1 - 0 * 2) = 1.
    const auto v = mesh.get_facet_vertices(f);
    const auto p = [&](int k) { return mesh.get_position(v[size_t(k)]); };
    const double ax = p(1)[0] - p(0)[0], ay = p(1)[1] - p(0)[1];
    const double bx = p(2)[0] - p(0)[0], by = p(2)[1] - p(0)[1];
    return 0.5 * (ax * by - ay * bx); // signed, positive for counter-clockwise in xy
}

TEST(SurfaceMeshTest, AttributesFollowTheElements)
{
    SurfaceMesh32f mesh = quadRowMesh(2);
    const AttributeId vertexId = mesh.create_attribute<float>("v", AttributeElement::Vertex, AttributeUsage::Scalar);
    const AttributeId facetId = mesh.create_attribute<int32_t>("f", AttributeElement::Facet);
    const AttributeId cornerId = mesh.create_attribute<double>("c", AttributeElement::Corner, AttributeUsage::Vector, 3);
    const AttributeId indexedId = mesh.create_attribute<float>("i", AttributeElement::Indexed, AttributeUsage::UV, 2);
    // Two quads have 6 vertices, 2 facets and 2 * 4 = 8 corners. An indexed attribute is counted
    // through its indices, one per corner, not through its values.
    EXPECT_EQ(mesh.get_attribute<float>(vertexId).get_num_elements(), 6u);
    EXPECT_EQ(mesh.get_attribute<int32_t>(facetId).get_num_elements(), 2u);
    EXPECT_EQ(mesh.get_attribute<double>(cornerId).get_num_elements(), 8u);
    EXPECT_EQ(mesh.get_indexed_attribute<float>(indexedId).indices().get_num_elements(), 8u);

    // Adding elements grows the attributes of that element.
    const float p[] = {9, 9, 9};
    mesh.add_vertex(p);
    // Vertex 6 is the one just added. The triangle brings three corners, so the corner counts go
    // from 8 to 11, and the mesh now mixes quads with a triangle.
    const uint32_t triangle[] = {0, 2, 6};
    mesh.add_polygon(triangle);
    EXPECT_EQ(mesh.get_attribute<float>(vertexId).get_num_elements(), 7u);
    EXPECT_EQ(mesh.get_attribute<int32_t>(facetId).get_num_elements(), 3u);
    EXPECT_EQ(mesh.get_attribute<double>(cornerId).get_num_elements(), 11u);
    EXPECT_EQ(mesh.get_indexed_attribute<float>(indexedId).indices().get_num_elements(), 11u);
    EXPECT_FALSE(mesh.is_triangle_mesh());

    // Names: reserved, duplicate, missing; wrong value type.
    EXPECT_THROW(mesh.create_attribute<float>("$reserved", AttributeElement::Vertex), Error);
    EXPECT_NO_THROW(mesh.create_attribute<float>("$reserved", AttributeElement::Vertex, AttributeUsage::Vector, 1, {},
                                                 {}, AttributeCreatePolicy::Force));
    EXPECT_THROW(mesh.create_attribute<float>("v", AttributeElement::Vertex), Error);
    EXPECT_EQ(mesh.get_attribute_id("missing"), invalid_attribute_id);
    // The attribute was created as float; asking for it as double must throw rather than convert.
    EXPECT_THROW(mesh.get_attribute<double>(vertexId), Error);
    EXPECT_THROW(mesh.add_polygon(std::vector<uint32_t>{0, 1, 99}), Error);

    // Deleting keeps other ids; a copy is deep.
    mesh.delete_attribute("f");
    EXPECT_FALSE(mesh.has_attribute("f"));
    EXPECT_EQ(mesh.get_attribute_id("c"), cornerId);
    SurfaceMesh32f copy = mesh;
    // The attribute was created without values, so its elements read 0. Writing 5 to the copy and
    // still finding 0 in the source shows that the two share no storage.
    copy.ref_attribute<float>(vertexId).ref(0) = 5.0f;
    EXPECT_EQ(mesh.get_attribute<float>(vertexId).get(0), 0.0f);
}

TEST(SurfaceMeshTest, MalformedInitialValuesAreRefused)
{
    // One quad has 4 vertices and 4 corners. Each call breaks one rule: three values for four
    // vertices, an index 5 into three values, and three values that do not divide into rows of
    // two.
    SurfaceMesh32f mesh = quadRowMesh(1);
    const std::vector<float> three = {1, 2, 3};
    const std::vector<uint32_t> outOfRange = {0, 0, 0, 5};
    EXPECT_THROW(mesh.create_attribute<float>("a", AttributeElement::Vertex, AttributeUsage::Scalar, 1, three), Error);
    EXPECT_THROW(mesh.create_attribute<float>("b", AttributeElement::Indexed, AttributeUsage::Scalar, 1, three,
                                              outOfRange),
                 Error);
    EXPECT_THROW(mesh.create_attribute<float>("c", AttributeElement::Indexed, AttributeUsage::Scalar, 2, three), Error);
}

TEST(MapAttributeTest, EachElementBecomesIndexed)
{
    struct Case
    {
        AttributeElement element;
        // The value row each corner must refer to, in corner order. It equals the number of the
        // element the corner took its value from: corner 4 lies at vertex 2 and in facet 1.
        std::vector<uint32_t> expectedIndices;
    };
    // Two quads: corners 0-3 of facet 0 at vertices 0 2 3 1, corners 4-7 at 2 4 5 3.
    const std::vector<Case> cases = {
        {AttributeElement::Vertex, {0, 2, 3, 1, 2, 4, 5, 3}},
        {AttributeElement::Facet, {0, 0, 0, 0, 1, 1, 1, 1}},
        {AttributeElement::Corner, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SurfaceMesh32f mesh = quadRowMesh(2);
        const size_t count = mesh.element_count(c.element);
        std::vector<float> values(count);
        // The values differ from each other and from their own indices, so a mix-up of values and
        // indices, or a reordering, would show.
        std::iota(values.begin(), values.end(), 10.0f);
        const AttributeId id = mesh.create_attribute<float>("n", c.element, AttributeUsage::Normal, 1, values);
        // Set before the mapping, so that the checks below can tell whether the policy is carried
        // over to the indexed attribute along with the usage.
        mesh.ref_attribute_base(id).set_write_policy(AttributeWritePolicy::SilentCopy);
        map_attribute_in_place(mesh, "n", AttributeElement::Indexed);
        // The id from before the mapping must still name the attribute, now in its indexed form.
        ASSERT_TRUE(mesh.is_attribute_indexed(id));
        const auto& indexed = mesh.get_indexed_attribute<float>(id);
        EXPECT_EQ(indexed.get_usage(), AttributeUsage::Normal);
        EXPECT_EQ(indexed.get_write_policy(), AttributeWritePolicy::SilentCopy);
        const auto indices = indexed.indices().get_all();
        EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), c.expectedIndices);
        // The value buffer must come through unchanged: the six values of the vertex case stay six
        // and are not spread out to eight corners. Only the indices express the sharing.
        EXPECT_EQ(indexed.values().buffer(), values);
    }
    SurfaceMesh32f mesh = quadRowMesh(1);
    EXPECT_THROW(map_attribute_in_place(mesh, "missing", AttributeElement::Indexed), Error);
}

TEST(WeldTest, EqualRowsShareOneValue)
{
    SurfaceMesh32f mesh = quadRowMesh(2);
    // Per corner: facet 0 all (0, 1), facet 1 (0, 1), (-0, 1), (2, 3), (0, 1).
    const std::vector<float> values = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, -0.0f, 1, 2, 3, 0, 1, 7, 7};
    std::vector<uint32_t> indices(8);
    // Corner c starts at its own row c, so nothing is shared before the weld. The ninth row, (7,
    // 7), has no corner that refers to it.
    std::iota(indices.begin(), indices.end(), 0u);
    const AttributeId id =
        mesh.create_attribute<float>("uv", AttributeElement::Indexed, AttributeUsage::UV, 2, values, indices);
    weld_indexed_attribute(mesh, id);
    const auto& indexed = mesh.get_indexed_attribute<float>(id);
    EXPECT_EQ(indexed.values().get_num_elements(), 2u); // the unused (7, 7) is dropped
    const auto welded = indexed.indices().get_all();
    // Rows 0 to 5 and row 7 collapse into row 0, since -0 compares equal to 0; only corner 6, with
    // (2, 3), gets row 1.
    EXPECT_EQ(std::vector<uint32_t>(welded.begin(), welded.end()), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(indexed.values().get(1, 0), 2.0f);
    EXPECT_THROW(weld_indexed_attribute(mesh, id, WeldOptions{0.1, std::nullopt}), Error);
}

TEST(TriangulationTest, PolygonsBecomeTrianglesCarryingTheirAttributes)
{
    SurfaceMesh32f mesh;
    // A concave L-shaped hexagon (area 3), a triangle and a two-corner facet.
    const std::vector<float> points = {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0, 5, 5, 0};
    mesh.add_vertices(7, points);
    // The sizes cut the flat vertex list into facets: entries 0 to 5, 6 to 8, and 9 to 10, which
    // makes 11 corners in all.
    const std::vector<uint32_t> sizes = {6, 3, 2};
    const std::vector<uint32_t> vertices = {0, 1, 2, 3, 4, 5, 0, 1, 6, 1, 6};
    mesh.add_hybrid(sizes, vertices);
    const std::vector<int32_t> facetValues = {7, 8, 9};
    mesh.create_attribute<int32_t>("subset", AttributeElement::Facet, AttributeUsage::Vector, 1, facetValues);
    std::vector<float> cornerValues(11);
    // Each corner stores its own number, so after the triangulation the value tells which original
    // corner a new one came from.
    std::iota(cornerValues.begin(), cornerValues.end(), 0.0f);
    mesh.create_attribute<float>("corner", AttributeElement::Corner, AttributeUsage::Scalar, 1, cornerValues);
    addPlanarUVs(mesh);
    map_attribute_in_place(mesh, "primvars:st", AttributeElement::Indexed);

    triangulate_polygonal_facets(mesh);
    ASSERT_TRUE(mesh.is_triangle_mesh());
    ASSERT_EQ(mesh.get_num_facets(), 5u); // 4 from the hexagon, the triangle; the two-corner facet is dropped
    const auto& subset = mesh.get_attribute<int32_t>("subset");
    double hexagonArea = 0;
    // The triangles of a polygon must take its place in facet order: the hexagon's 6 - 2 = 4 come
    // first with its value 7, then the triangle with 8. The value 9 goes away with the two-corner
    // facet.
    for (uint32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(subset.get(f), 7);
        EXPECT_GT(triangleArea(mesh, f), 0.0) << "triangle " << f << " is flipped or degenerate";
        hexagonArea += triangleArea(mesh, f);
    }
    // The L is a 2 by 1 bar with a 1 by 1 square on top. With each triangle positive, a sum of
    // exactly 3 leaves no room for overlaps or gaps.
    EXPECT_DOUBLE_EQ(hexagonArea, 3.0);
    EXPECT_EQ(subset.get(4), 8);
    // Corner and indexed values still belong to the vertex of their corner.
    const auto& corner = mesh.get_attribute<float>("corner");
    const auto& uv = mesh.get_indexed_attribute<float>("primvars:st");
    for (uint32_t c = 0; c < mesh.get_num_corners(); ++c) {
        const uint32_t v = mesh.get_corner_vertex(c);
        const float original = corner.get(c);
        // The stored corner number looks up the original vertex list, which must give the vertex
        // the new corner lies at. The second check works because u was set to the vertex's x.
        EXPECT_EQ(vertices[size_t(original)], v);
        EXPECT_EQ(uv.get_corner_row(c)[0], mesh.get_position(v)[0]);
    }
}

/// Ear clipping as plainly as it goes: every vertex tested against every
/// ear; the triangles the triangulation must give for simple polygons.
/// With `reflexOnly`, only the vertices that are not convex keep an ear from
/// being one, which changes nothing for a simple polygon: the rule of the
/// triangulation for a polygon that crosses itself.
std::vector<uint32_t> plainEarClipping(const std::vector<std::array<double, 2>>& points, bool reflexOnly = false)
{
    // Twice the signed area of the triangle o, a, b: positive for a left turn at a, zero when the
    // three are on one line.
    const auto cross = [&](uint32_t o, uint32_t a, uint32_t b) {
        return (points[a][0] - points[o][0]) * (points[b][1] - points[o][1])
               - (points[a][1] - points[o][1]) * (points[b][0] - points[o][0]);
    };
    // The vertices not yet clipped, in polygon order. At least three points are required, because
    // the last triangle is read from the ring without a check.
    std::vector<uint32_t> ring(points.size());
    std::iota(ring.begin(), ring.end(), 0u);
    std::vector<uint32_t> triangles;
    size_t i = 0;
    // Counts the corners refused since the last clip. Together with i it fixes the order of the
    // triangles, which the tests compare exactly.
    size_t sinceLastEar = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        const uint32_t prev = ring[(i + n - 1) % n];
        const uint32_t cur = ring[i % n];
        const uint32_t next = ring[(i + 1) % n];
        // A corner on a straight line has cross 0 and is not an ear, just like one that turns
        // right.
        bool ear = cross(prev, cur, next) > 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const uint32_t other = ring[k];
            // A point at the same place as a corner of the ear is passed over, not only the corner
            // itself. The test below counts the border as inside, so a repeated point would
            // otherwise block the ear it touches.
            if (other == prev || other == cur || other == next || points[other] == points[prev]
                || points[other] == points[cur] || points[other] == points[next])
                continue;
            if (reflexOnly && cross(ring[(k + n - 1) % n], other, ring[(k + 1) % n]) > 0)
                continue;
            // Points on the border block too. In the L, corner 0 would cut from (0,2) to (2,0),
            // and (1,1) lies exactly on that line, so corner 0 is refused and the first triangle
            // is 0 1 2.
            if (cross(prev, cur, other) >= 0 && cross(cur, next, other) >= 0 && cross(next, prev, other) >= 0)
                ear = false;
        }
        // After n refusals i has gone once round and is back where the round began; that corner is
        // then clipped even though it is no ear. This ends the loop for any input and always
        // leaves n - 2 triangles.
        if (ear || sinceLastEar >= n) {
            triangles.insert(triangles.end(), {prev, cur, next});
            ring.erase(ring.begin() + std::ptrdiff_t(i % n));
            sinceLastEar = 0;
            // After the erase, i already points at the vertex that followed the clipped one. Only
            // when the last position was removed must it wrap to the start.
            if (i >= ring.size())
                i = 0;
        } else {
            i = (i + 1) % n;
            ++sinceLastEar;
        }
    }
    triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
    return triangles;
}

/// One polygon of the xy plane triangulated: the corners' vertices, and the
/// positions as stored (in float).
struct ClippedFace
{
    std::vector<uint32_t> corners;
    std::vector<std::array<double, 2>> stored;
};

ClippedFace triangulateFace(const std::vector<std::array<double, 2>>& points)
{
    SurfaceMesh32f mesh;
    std::vector<float> xyz;
    // The mesh keeps floats, and rounding can tip a nearly straight corner to the other side. The
    // expected triangles must therefore come from the stored positions and not from the points
    // passed in.
    for (const std::array<double, 2>& p : points)
        xyz.insert(xyz.end(), {float(p[0]), float(p[1]), 0.0f});
    mesh.add_vertices(uint32_t(points.size()), xyz);
    std::vector<uint32_t> polygon(points.size());
    std::iota(polygon.begin(), polygon.end(), 0u);
    mesh.add_polygon(polygon);
    // A counter-clockwise polygon of the xy plane is projected on its
    // Newell plane by a quarter turn, which leaves every orientation
    // test as it was: clip the float positions as they are.
    ClippedFace face;
    for (uint32_t v = 0; v < mesh.get_num_vertices(); ++v)
        face.stored.push_back({mesh.get_position(v)[0], mesh.get_position(v)[1]});
    triangulate_polygonal_facets(mesh);
    for (uint32_t corner = 0; corner < mesh.get_num_corners(); ++corner)
        face.corners.push_back(mesh.get_corner_vertex(corner));
    return face;
}

TEST(TriangulationTest, SimplePolygonsGetThePlainEarClippingTriangles)
{
    // Points at even positions get the outer radius, those at odd positions the inner one. With
    // equal radii this is a regular convex polygon, otherwise a star.
    const auto circle = [](int n, double inner, double outer) {
        std::vector<std::array<double, 2>> points;
        for (int i = 0; i < n; ++i) {
            const double angle = 2 * M_PI * i / n;
            const double radius = i % 2 == 0 ? outer : inner;
            points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        }
        return points;
    };
    std::vector<std::array<double, 2>> comb = {{0, 0}, {9, 0}, {9, 3}};
    // Runs from right to left, leaving prongs at x = 7..8, 5..6, 3..4 and 1..2. Tooth 4 starts at
    // (9, 3), where the list already stands, and goes back down to (9, 1).
    for (int tooth = 4; tooth >= 0; --tooth)
        for (const std::array<double, 2>& p : {std::array<double, 2>{2.0 * tooth + 1, 3},
                                              {2.0 * tooth + 1, 1}, {2.0 * tooth, 1}, {2.0 * tooth, 3}})
            comb.push_back(p);
    // Drops (0, 3), so that the outline closes from (0, 1) to (0, 0).
    comb.pop_back();
    std::vector<std::array<double, 2>> spiral;
    for (int i = 0; i < 60; ++i)
        spiral.push_back({(1 + i) * std::cos(i * 0.3), (1 + i) * std::sin(i * 0.3)});
    // The way back runs half a unit further out over the same angles, which makes a thin band of
    // 120 points winding nearly three times around the origin.
    for (int i = 59; i >= 0; --i)
        spiral.push_back({(1.5 + i) * std::cos(i * 0.3), (1.5 + i) * std::sin(i * 0.3)});
    std::reverse(spiral.begin(), spiral.end()); // counter-clockwise
    const struct
    {
        const char* name;
        std::vector<std::array<double, 2>> points;
    } cases[] = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"collinear points", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}},
        {"a repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"clockwise quad", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"comb", comb},
        {"deep star", circle(200, 0.3, 1.0)},
        {"jagged circle", circle(2000, 1.0 - M_PI / 2000, 1.0)},
        {"convex", circle(300, 1.0, 1.0)},
        {"spiral", spiral},
    };
    for (const auto& c : cases) {
        const ClippedFace face = triangulateFace(c.points);
        if (std::string(c.name) == "clockwise quad") {
            // A clockwise polygon does not match the plain walk on the unmirrored positions, so
            // only the count is checked: two triangles, six corners.
            EXPECT_EQ(face.corners.size(), 6u) << c.name; // clipped in the mirrored projection
        } else {
            // Compares the exact corner list, so another valid triangulation, another triangle
            // order or another starting corner fails as well.
            EXPECT_EQ(face.corners, plainEarClipping(face.stored)) << c.name;
        }
    }
}

TEST(TriangulationTest, FacesWithoutEarsGetThePlainWalksTriangles)
{
    // Rounds without an ear end where they began, as the plain walk's do,
    // also when they come one after the other.
    std::vector<std::array<double, 2>> line;
    std::vector<std::array<double, 2>> crossing;
    // A fixed start value gives the same points in every run. The unsigned arithmetic wraps modulo
    // 2^32.
    uint32_t state = 7;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which gives a number from 0 up to but not including 1 that a
        // float holds exactly, so storing the points does not move them.
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 40; ++i) {
        line.push_back({double(i), 0.5 * i});
        const double x = next();
        crossing.push_back({x, next()});
    }
    const struct
    {
        const char* name;
        std::vector<std::array<double, 2>> points;
    } cases[] = {
        {"on one line", line},
        {"at one place", std::vector<std::array<double, 2>>(30, {1.0, 2.0})},
        {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
        {"crossing all over", crossing},
        {"a square with a line inside", {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.2}, {0.5, 1}, {0, 1}}},
    };
    for (const auto& c : cases) {
        const ClippedFace face = triangulateFace(c.points);
        // The count must hold without a single true ear: 40 points on one line still give 38
        // triangles, 114 corners.
        EXPECT_EQ(face.corners.size(), 3 * (c.points.size() - 2)) << c.name;
        // On crossing outlines it matters which vertices may block an ear, so the plain walk has
        // to use the reflex-only rule here.
        EXPECT_EQ(face.corners, plainEarClipping(face.stored, true)) << c.name;
    }
}

TEST(NormalTest, FeatureAngleSplitsAtCreasesAndSmoothsFlatRegions)
{
    // A unit cube of six quads, outward facing.
    SurfaceMesh32f cube;
    for (int i = 0; i < 8; ++i) {
        // The bits of i are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Vertex 5 is (1,
        // 0, 1).
        const float p[] = {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)};
        cube.add_vertex(p);
    }
    const std::vector<uint32_t> faces = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    cube.add_hybrid(std::vector<uint32_t>(6, 4), faces);
    // The faces of a cube meet at 90 degrees, above the limit of 45, so every edge is a crease.
    const AttributeId id = compute_normal(cube, float(M_PI / 4), {}, NormalOptions{"normals"});
    const auto& normals = cube.get_indexed_attribute<float>(id);
    EXPECT_EQ(normals.get_usage(), AttributeUsage::Normal);
    EXPECT_EQ(normals.values().get_num_elements(), 6u); // one per face, welded
    EXPECT_FALSE(cube.has_attribute("@facet_normal"));
    // Every corner has its face's outward normal: the face centre minus the cube centre.
    for (uint32_t f = 0; f < 6; ++f) {
        double centre[3] = {0, 0, 0};
        for (uint32_t v : cube.get_facet_vertices(f))
            for (int k = 0; k < 3; ++k)
                centre[k] += cube.get_position(v)[size_t(k)] / 4.0;
        for (uint32_t c = cube.get_facet_corner_begin(f); c < cube.get_facet_corner_end(f); ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(normals.get_corner_row(c)[size_t(k)], 2.0 * (centre[k] - 0.5), 1e-6);
    }

    // With a feature angle above 90 degrees all faces at a cube corner mix:
    // each corner's normal points along the cube's diagonal.
    SurfaceMesh32f smooth = cube;
    // 0.6 pi is 108 degrees, so no edge of the cube is a crease any more. The copy already has
    // "normals", which this call must replace under the same id; eight cube corners leave eight
    // values.
    const AttributeId smoothId = compute_normal(smooth, float(M_PI * 0.6), {}, NormalOptions{"normals"});
    EXPECT_EQ(smoothId, id); // the output replaces the attribute of its name
    EXPECT_EQ(smooth.get_indexed_attribute<float>(smoothId).values().get_num_elements(), 8u);
    // At a cone vertex the corners keep their facet normals.
    const uint32_t cone[] = {0};
    compute_normal(smooth, float(M_PI * 0.6), cone, NormalOptions{"normals"});
    // Seven vertices keep one smooth normal each, while vertex 0 has one for each of its three
    // faces: 7 + 3 = 10.
    EXPECT_EQ(smooth.get_indexed_attribute<float>(smoothId).values().get_num_elements(), 10u);
}

TEST(TangentTest, FlatQuadHasTangentAlongU)
{
    SurfaceMesh32f mesh = quadRowMesh(1);
    addPlanarUVs(mesh, AttributeElement::Vertex);
    map_attribute_in_place(mesh, "primvars:st", AttributeElement::Indexed);
    triangulate_polygonal_facets(mesh);
    compute_normal(mesh, float(M_PI / 4), {}, NormalOptions{"normals"});
    TangentBitangentOptions options;
    options.tangent_attribute_name = "primvars:tangents";
    options.bitangent_attribute_name = "primvars:bitangents";
    options.orthogonalize_bitangent = true;
    const TangentBitangentResult result = compute_tangent_bitangent(mesh, options);
    const auto& tangents = mesh.get_indexed_attribute<float>(result.tangent_id);
    const auto& bitangents = mesh.get_indexed_attribute<float>(result.bitangent_id);
    EXPECT_EQ(tangents.get_usage(), AttributeUsage::Tangent);
    EXPECT_EQ(bitangents.get_usage(), AttributeUsage::Bitangent);
    // With u = x and v = y both triangles have the same frame, so all six corners share one welded
    // value: tangent +x, bitangent +y.
    ASSERT_EQ(tangents.values().get_num_elements(), 1u);
    EXPECT_EQ(std::vector<float>(tangents.values().buffer()), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(std::vector<float>(bitangents.values().buffer()), (std::vector<float>{0, 1, 0}));

    // An existing tangent is kept when asked; only the bitangent is made.
    std::vector<float> other(mesh.get_num_corners() * 3, 0.0f);
    // Every corner gets (0, 1, 0), unlike the computed (1, 0, 0), so a tangent that was computed
    // anew would be noticed.
    for (size_t c = 0; c < mesh.get_num_corners(); ++c)
        other[c * 3 + 1] = 1.0f;
    // The name has to be free before it can be created again. The new tangent is a plain corner
    // attribute, which is why it is read back through get_attribute and not as an indexed one.
    mesh.delete_attribute("primvars:tangents");
    mesh.create_attribute<float>("primvars:tangents", AttributeElement::Corner, AttributeUsage::Tangent, 3, other);
    options.keep_existing_tangent = true;
    const TangentBitangentResult kept = compute_tangent_bitangent(mesh, options);
    EXPECT_EQ(mesh.get_attribute<float>(kept.tangent_id).buffer(), other);

    SurfaceMesh32f quads = quadRowMesh(1);
    EXPECT_THROW(compute_tangent_bitangent(quads, options), Error); // not triangles
}

TEST(UnifyTest, KeptIndexedAttributesBecomeVertexAttributes)
{
    SurfaceMesh32f mesh = quadRowMesh(2);
    triangulate_polygonal_facets(mesh);
    // UVs with a seam: the two quads use different values on their shared edge.
    std::vector<float> uvs;
    for (uint32_t c = 0; c < mesh.get_num_corners(); ++c) {
        const uint32_t v = mesh.get_corner_vertex(c);
        // Triangles 0 and 1 come from quad 0, 2 and 3 from quad 1. The vertices at x = 1 thus get
        // u = 1 on one side of the seam and u = 11 on the other.
        const float quad = float(mesh.get_corner_facet(c) / 2);
        uvs.insert(uvs.end(), {mesh.get_position(v)[0] + 10 * quad, mesh.get_position(v)[1]});
    }
    std::vector<uint32_t> corners(mesh.get_num_corners());
    std::iota(corners.begin(), corners.end(), 0u);
    const AttributeId uv =
        mesh.create_attribute<float>("primvars:st", AttributeElement::Indexed, AttributeUsage::UV, 2, uvs, corners);
    // The 12 corners start with a row each; welding leaves 8 rows, four for each quad.
    weld_indexed_attribute(mesh, uv);
    mesh.create_attribute<float>("dropped", AttributeElement::Indexed, AttributeUsage::Color, 3);
    const std::vector<int32_t> facetValues = {0, 0, 1, 1};
    mesh.create_attribute<int32_t>("subsetID", AttributeElement::Facet, AttributeUsage::Vector, 1, facetValues);

    // The id is listed twice on purpose: a repeated id must not change the result. "dropped" is
    // not listed and has to disappear.
    const AttributeId keep[] = {uv, uv};
    const SurfaceMesh32f unified = unify_index_buffer(mesh, keep);
    EXPECT_EQ(unified.get_num_vertices(), 8u); // 6 vertices, the 2 on the seam split
    EXPECT_EQ(unified.get_num_facets(), 4u);
    EXPECT_FALSE(unified.has_attribute("dropped"));
    const auto& st = unified.get_attribute<float>("primvars:st");
    EXPECT_EQ(st.get_element_type(), AttributeElement::Vertex);
    EXPECT_EQ(st.get_usage(), AttributeUsage::UV);
    for (uint32_t c = 0; c < unified.get_num_corners(); ++c) {
        const uint32_t v = unified.get_corner_vertex(c);
        // The seam shifts u only, so v must still equal the y of whichever vertex the corner now
        // uses.
        EXPECT_EQ(st.get(v, 1), unified.get_position(v)[1]);
    }
    const auto subsets = unified.get_attribute<int32_t>("subsetID").get_all();
    // Splitting vertices must leave the facets, their order and their values as they were, without
    // the facet attribute being listed in keep.
    EXPECT_EQ(std::vector<int32_t>(subsets.begin(), subsets.end()), facetValues);
}

} // namespace
