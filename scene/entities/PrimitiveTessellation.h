#pragma once

// Fills an empty USD mesh with a box, a plane, a sphere or a cylinder as an
// unshared triangle list: every triangle owns its three points, texture
// coordinates and normals, face-vertex indices are 0, 1, 2, ... and the
// subdivision scheme is "none".

#include "scene/SceneGraph/PrimitiveGenerators.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/VtArray.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Ptv::SceneGraph {

/// The growing arrays a shape is assembled in (one entry per point).
struct MeshBuffers
{
    VtArray<GfVec3f> points;
    VtArray<GfVec2f> uvs;
    VtArray<GfVec3f> normals;
};

/// The most points a tessellation makes; a shape that would need more is
/// written without triangles (its counts would otherwise wrap or exhaust
/// memory).
inline constexpr size_t maxTessellationPoints = size_t(1) << 25;

/// 36 points; with flip the triangles and normals face inwards.
void tessellateBox(UsdGeomMesh& mesh, const GeneratorVector& size, const GeneratorVector& center, bool flip,
                   bool withNormals);
/// A grid in y = 0 of segmentsX x segmentsZ quads, facing +y.
void tessellatePlane(UsdGeomMesh& mesh, float width, float depth, uint32_t segmentsX, uint32_t segmentsZ,
                     bool withNormals);
/// longitudeCount columns around y, latitudeCount rows from the lower pole up.
void tessellateSphere(UsdGeomMesh& mesh, float radius, uint32_t latitudeCount, uint32_t longitudeCount,
                      const GeneratorVector& center, bool withNormals);
/// A cylinder along y: top cap, wall, bottom cap.
void tessellateCylinder(UsdGeomMesh& mesh, float radius, float height, uint32_t heightSegments,
                        uint32_t radialSegments, uint32_t capRings, const GeneratorVector& center, bool withNormals);

/// Appends a disc facing +y, then rotated (degrees about x, y, z) and moved
/// to center; its normals follow all its points.
void appendDisc(MeshBuffers& buffers, float radius, uint32_t segments, uint32_t rings, const GeneratorVector& center,
                const GeneratorVector& rotationDegrees, bool withNormals);
/// Appends an open cylinder wall from baseCenter upwards; each point's
/// normal right after it.
void appendTube(MeshBuffers& buffers, float radius, float height, const GeneratorVector& baseCenter,
                uint32_t heightSegments, uint32_t radialSegments, bool withNormals);
/// The point of a segment and ring of a disc facing +y at the origin.
GeneratorVector getDiscPoint(uint32_t segments, uint32_t rings, uint32_t segment, uint32_t ring, float radius);

} // namespace Ptv::SceneGraph
