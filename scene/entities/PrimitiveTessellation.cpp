/*
 * Builds boxes, planes, spheres and cylinders as lists of separate triangles and writes them to a
 * USD mesh. Box, plane and sphere size their arrays up front and fill them by index, while the
 * cylinder grows a MeshBuffers from a disc, a tube and a second disc. All four end in
 * writeTessellation, which derives the face data from the number of points, so points must come in
 * threes and uvs and normals must match them one to one. Apart from the box, a shape with zero
 * segments or too many points still gets there, with empty arrays.
 */
#include "scene/entities/PrimitiveTessellation.h"

#include "scene/usd/MeshQueries.h"

#include "platform/usd/UsdGeomTokens.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace Ptv::SceneGraph {

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;

// Writes points, indices, counts, UVs, the subdivision scheme and the
// normals, in this order.
void writeTessellation(UsdGeomMesh& mesh, const VtArray<GfVec3f>& points, const VtArray<GfVec2f>& uvs,
                       const VtArray<GfVec3f>& normals, bool withNormals)
{
    // No point is shared, so n points make n / 3 triangles: the box's 36 give 12. The cast relies
    // on callers staying at or below maxTessellationPoints.
    const auto n = static_cast<unsigned>(points.size());
    mesh.CreatePointsAttr(VtValue(), false).Set(points, UsdTimeCode::Default());
    setUSDGeomMeshFaceVertexIndices(mesh, n);
    setUSDGeomMeshFaceVertexCounts(mesh, n / 3);
    setUSDGeomMeshUVs(mesh, uvs);
    // USD's fallback scheme is catmullClark, which would round the shape off and leave the normals
    // unused, so "none" has to be authored.
    mesh.CreateSubdivisionSchemeAttr(VtValue(), false).Set(UsdGeomTokens->none, UsdTimeCode::Default());
    // Without normals the attribute is neither created nor cleared, so normals already on the mesh
    // stay.
    if (withNormals)
        mesh.CreateNormalsAttr(VtValue(), false).Set(normals, UsdTimeCode::Default());
}

// The point count of a shape, or 0 when it would exceed the cap.
size_t cappedPointCount(size_t count)
{
    // Zero means either nothing to build or too much, and the grid shapes treat both as an empty
    // mesh. Exactly 33554432 points still pass.
    return count > maxTessellationPoints ? 0 : count;
}

// v / max(|v|, 1e-10), the division as a product with 1.0 / length in double.
GfVec3f normalisedTessellationVector(float x, float y, float z)
{
    // The floor keeps a zero vector from dividing by zero; it comes out as (0, 0, 0). For (3, 0,
    // 4) the length is 5 and the result (0.6, 0, 0.8).
    const float length = std::max(std::sqrt(x * x + y * y + z * z), 1e-10f);
    const double inverse = 1.0 / double(length);
    return GfVec3f(float(x * inverse), float(y * inverse), float(z * inverse));
}

// Angle of a segment border, falling from 3/2 pi at segment 0 to -pi/2 at the last, so a ring
// starts and ends on -z. With 4 segments, segment 1 gives pi, which is -x. The falling order gives
// discs and tubes their outward winding. segment must not exceed segments, or the unsigned
// subtraction wraps.
float discAngle(uint32_t segments, uint32_t segment)
{
    const uint32_t remaining = segments - segment;
    return float(double(remaining) / double(segments) * twoPi - halfPi);
}

} // namespace

void tessellateBox(UsdGeomMesh& mesh, const GeneratorVector& size, const GeneratorVector& center, bool flip,
                   bool withNormals)
{
    // Half extents: size (2, 4, 6) puts corner 0 at (-1, -2, -3) and corner 6 at (1, 2, 3) before
    // the move to center.
    const GfVec3f h(size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f);
    static const int signs[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1},
                                    {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1},  {1, 1, -1}};
    const bool moved = center[0] != 0.0f || center[1] != 0.0f || center[2] != 0.0f;
    GfVec3f corners[8];
    for (int c = 0; c < 8; ++c) {
        corners[c] = GfVec3f(float(signs[c][0]) * h[0], float(signs[c][1]) * h[1], float(signs[c][2]) * h[2]);
        if (moved)
            corners[c] += GfVec3f(center[0], center[1], center[2]);
    }
    // Each face lists its corners counter-clockwise as seen from outside, in the order of
    // faceNormals: -x, +z, +x, -z, +y, -y. Reordering one table means reordering the other and
    // flippedNormal too.
    static const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {5, 6, 7, 4}, {0, 3, 2, 1}};
    static const GfVec3f faceNormals[6] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    // Index of the opposite normal for each face, for example 0 (-x) to 2 (+x).
    static const int flippedNormal[6] = {2, 3, 0, 1, 5, 4};
    static const GfVec2f quadUVs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Corner positions within the quad of each emitted vertex.
    static const int straight[6] = {0, 1, 3, 3, 1, 2};
    // Swaps the last two corners of the first triangle and mirrors the second likewise, which
    // reverses the winding but keeps the same diagonal, 1 to 3.
    static const int flipped[6] = {0, 3, 1, 1, 3, 2};

    VtArray<GfVec3f> points(36);
    VtArray<GfVec2f> uvs(36);
    VtArray<GfVec3f> normals(withNormals ? 36 : 0);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 6; ++k) {
            // q picks both position and UV, so a corner keeps its texture coordinate when the box
            // is flipped.
            const int q = (flip ? flipped : straight)[k];
            const size_t index = size_t(f * 6 + k);
            points[index] = corners[faces[f][q]];
            uvs[index] = quadUVs[q];
            if (withNormals)
                normals[index] = faceNormals[flip ? flippedNormal[f] : f];
        }
    writeTessellation(mesh, points, uvs, normals, withNormals);
}

void tessellatePlane(UsdGeomMesh& mesh, float width, float depth, uint32_t segmentsX, uint32_t segmentsZ,
                     bool withNormals)
{
    // Clearing both segment counts along with count keeps the loops below from writing into empty
    // arrays.
    const size_t count = cappedPointCount(size_t(segmentsX) * size_t(segmentsZ) * 6);
    if (count == 0)
        segmentsX = segmentsZ = 0;
    VtArray<GfVec3f> points(count);
    VtArray<GfVec2f> uvs(count);
    VtArray<GfVec3f> normals(withNormals ? count : 0, GfVec3f(0, 1, 0));
    // With zero segments this is a floating-point infinity that goes unused, as the loops do not
    // run.
    const float rx = 1.0f / float(segmentsX);
    const float rz = 1.0f / float(segmentsZ);
    size_t index = 0;
    for (uint32_t i = 0; i < segmentsX; ++i)
        for (uint32_t j = 0; j < segmentsZ; ++j) {
            // Columns run from +width / 2 down to -width / 2: width 4 in 2 segments gives x = 2,
            // x2 = 0, then x = 0, x2 = -2. The int64_t cast is needed because negating the
            // unsigned i would wrap.
            const float x = float(-int64_t(i)) * rx * width + width / 2;
            const float x2 = x + (-rx * width);
            const float z = -depth / 2 + (float(j) * rz) * depth;
            const float z2 = z + rz * depth;
            // x falls and z grows along the quad, so a, b, c and c, b, d both wind towards +y,
            // matching the constant normal.
            const GfVec3f a(x, 0, z), b(x2, 0, z), c(x2 + rx * width, 0, z2), d(x2, 0, z2);
            // u falls with x from 1 at +width / 2 to 0, and v falls from 1 at -depth / 2 to 0 as z
            // grows.
            const GfVec2f ua(1 - float(i) * rx, 1 - float(j) * rz), ub(1 - float(i + 1) * rx, 1 - float(j) * rz),
                uc(1 - float(i) * rx, 1 - float(j + 1) * rz), ud(1 - float(i + 1) * rx, 1 - float(j + 1) * rz);
            const GfVec3f corners[6] = {a, b, c, c, b, d};
            const GfVec2f cornerUVs[6] = {ua, ub, uc, uc, ub, ud};
            for (int k = 0; k < 6; ++k, ++index) {
                points[index] = corners[k];
                uvs[index] = cornerUVs[k];
            }
        }
    writeTessellation(mesh, points, uvs, normals, withNormals);
}

void tessellateSphere(UsdGeomMesh& mesh, float radius, uint32_t latitudeCount, uint32_t longitudeCount,
                      const GeneratorVector& center, bool withNormals)
{
    const size_t count = cappedPointCount(size_t(latitudeCount) * size_t(longitudeCount) * 6);
    if (count == 0)
        latitudeCount = longitudeCount = 0;
    VtArray<GfVec3f> points(count);
    VtArray<GfVec2f> uvs(count);
    VtArray<GfVec3f> normals(withNormals ? count : 0);
    // Position of grid corner (i, j). Row 0 is the lower pole and row latitudeCount the upper one;
    // column 0 lies towards -z and the next ones turn towards -x.
    const auto point = [&](uint32_t i, uint32_t j) {
        const auto phi = float(double(i) * twoPi / double(longitudeCount) - halfPi);
        const float cphi = std::cos(phi) * radius;
        const float sphi = std::sin(phi) * radius;
        const auto psi = float(double(j) * pi / double(latitudeCount));
        return GfVec3f(center[0] - cphi * std::sin(psi), center[1] - std::cos(psi) * radius,
                       center[2] + sphi * std::sin(psi));
    };
    const float du = 1.0f / float(longitudeCount);
    const float dv = 1.0f / float(latitudeCount);
    size_t index = 0;
    for (uint32_t i = 0; i < longitudeCount; ++i)
        for (uint32_t j = 0; j < latitudeCount; ++j) {
            // Both triangles wind outwards. In the first and last row one of the two collapses at
            // the pole; it is kept so that every cell yields six points and count stays exact.
            const uint32_t cells[6][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
            for (const auto& cell : cells) {
                const GfVec3f p = point(cell[0], cell[1]);
                points[index] = p;
                // The last column repeats the position of column 0 but gets u = 1 instead of 0, so
                // the texture does not run backwards across the seam.
                uvs[index] = GfVec2f(float(cell[0]) * du, float(cell[1]) * dv);
                if (withNormals)
                    normals[index] = normalisedTessellationVector(p[0] - center[0], p[1] - center[1], p[2] - center[2]);
                ++index;
            }
        }
    writeTessellation(mesh, points, uvs, normals, withNormals);
}

void tessellateCylinder(UsdGeomMesh& mesh, float radius, float height, uint32_t heightSegments,
                        uint32_t radialSegments, uint32_t capRings, const GeneratorVector& center, bool withNormals)
{
    // Two triangles per wall cell and per cell of both caps: 1 height segment, 8 radial segments
    // and 1 ring give 2 * (8 + 16) = 48 triangles, or 144 points.
    const size_t triangles =
        2 * (size_t(heightSegments) * radialSegments + 2 * size_t(radialSegments) * capRings);
    MeshBuffers buffers;
    // The second test tells too many points from none at all; a cylinder without triangles goes on
    // and appends nothing.
    if (cappedPointCount(3 * triangles) == 0 && triangles > 0) {
        writeTessellation(mesh, buffers.points, buffers.uvs, buffers.normals, withNormals);
        return;
    }
    buffers.points.reserve(3 * triangles);
    buffers.uvs.reserve(3 * triangles);
    if (withNormals)
        buffers.normals.reserve(3 * triangles);
    const float halfHeight = height * 0.5f;
    // The three appends must get the same withNormals, since each adds as many normals as points
    // and the arrays line up by that alone.
    appendDisc(buffers, radius, radialSegments, capRings, {center[0], center[1] + halfHeight, center[2]}, {0, 0, 0},
               withNormals);
    appendTube(buffers, radius, height, {center[0], center[1] - halfHeight, center[2]}, heightSegments, radialSegments,
               withNormals);
    // Half a turn about z makes the cap face -y. Being a rotation and not a mirroring, it keeps
    // the winding outward, and as the ring starts on the z axis, the rim still meets the wall's
    // points.
    appendDisc(buffers, radius, radialSegments, capRings, {center[0], center[1] - halfHeight, center[2]},
               {0, 0, 180}, withNormals);
    writeTessellation(mesh, buffers.points, buffers.uvs, buffers.normals, withNormals);
}

void appendDisc(MeshBuffers& buffers, float radius, uint32_t segments, uint32_t rings, const GeneratorVector& center,
                const GeneratorVector& rotationDegrees, bool withNormals)
{
    const auto radians = [](float degrees) { return float(double(degrees) * pi / 180.0); };
    // The rightmost factor acts first: the point turns about z, then y, then x, and is moved last.
    const Eigen::Affine3f transform = Eigen::Translation3f(center[0], center[1], center[2])
                                      * Eigen::AngleAxisf(radians(rotationDegrees[0]), Eigen::Vector3f::UnitX())
                                      * Eigen::AngleAxisf(radians(rotationDegrees[1]), Eigen::Vector3f::UnitY())
                                      * Eigen::AngleAxisf(radians(rotationDegrees[2]), Eigen::Vector3f::UnitZ());
    const auto point = [&](uint32_t s, uint32_t r) {
        const GeneratorVector p = getDiscPoint(segments, rings, s, r, radius);
        const Eigen::Vector3f moved = transform * Eigen::Vector3f(p[0], p[1], p[2]);
        return GfVec3f(moved.x(), moved.y(), moved.z());
    };
    const float du = 1.0f / float(segments);
    const float dv = 1.0f / float(rings);
    for (uint32_t s = 0; s < segments; ++s)
        for (uint32_t r = 0; r < rings; ++r) {
            // At ring 0 the first triangle has two corners in the centre and no area; the second
            // one fills the wedge.
            const uint32_t cells[6][2] = {{s, r}, {s, r + 1}, {s + 1, r}, {s + 1, r}, {s, r + 1}, {s + 1, r + 1}};
            for (const auto& cell : cells) {
                buffers.points.push_back(point(cell[0], cell[1]));
                // v runs from 0 at the centre to -1 at the rim.
                buffers.uvs.push_back(GfVec2f(float(cell[0]) * du, -(float(cell[1]) * dv)));
            }
        }
    if (withNormals) {
        // A flat disc has one normal, turned but not moved. It is repeated for the six points of
        // each cell.
        const Eigen::Vector3f up = transform.rotation() * Eigen::Vector3f::UnitY();
        const size_t count = size_t(segments) * rings * 6;
        for (size_t k = 0; k < count; ++k)
            buffers.normals.push_back(GfVec3f(up.x(), up.y(), up.z()));
    }
}

void appendTube(MeshBuffers& buffers, float radius, float height, const GeneratorVector& baseCenter,
                uint32_t heightSegments, uint32_t radialSegments, bool withNormals)
{
    const float du = 1.0f / float(radialSegments);
    const float dv = 1.0f / float(heightSegments);
    for (uint32_t s = 0; s < radialSegments; ++s)
        for (uint32_t h = 0; h < heightSegments; ++h) {
            // Same corner order as the sphere's, so the wall faces outwards.
            const uint32_t cells[6][2] = {{s, h}, {s + 1, h}, {s, h + 1}, {s, h + 1}, {s + 1, h}, {s + 1, h + 1}};
            for (const auto& cell : cells) {
                const float theta = discAngle(radialSegments, cell[0]);
                const float x = baseCenter[0] + std::cos(theta) * radius;
                const float z = baseCenter[2] + std::sin(theta) * radius;
                const float y = (float(cell[1]) / float(heightSegments)) * height + baseCenter[1];
                buffers.points.push_back(GfVec3f(x, y, z));
                buffers.uvs.push_back(GfVec2f(float(cell[0]) * du, float(cell[1]) * dv));
                // The y part is 0 because the wall is upright; with radius 0 the normal is the
                // zero vector.
                if (withNormals)
                    buffers.normals.push_back(normalisedTessellationVector(x - baseCenter[0], 0, z - baseCenter[2]));
            }
        }
}

// Ring 0 is the centre and ring == rings the rim. Both counts divide and must not be zero;
// appendDisc's loops call this just when neither is.
GeneratorVector getDiscPoint(uint32_t segments, uint32_t rings, uint32_t segment, uint32_t ring, float radius)
{
    const float theta = discAngle(segments, segment);
    const float rho = (float(ring) / float(rings)) * radius;
    return {std::cos(theta) * rho, 0.0f, std::sin(theta) * rho};
}

} // namespace Ptv::SceneGraph
