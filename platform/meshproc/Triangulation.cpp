// triangulate_polygonal_facets: ear clipping of each polygon projected on
// the plane of its Newell normal.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"

#include <Eigen/Core>

#include <cmath>

namespace Ptv::MeshProc {

namespace {

using Point2 = Eigen::Vector2d;

double cross2(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool insideTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    return cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0;
}

// Appends the triangles of one polygon as triples of positions in
// `points` (counter-clockwise in the projection).
void clipEars(const std::vector<Point2>& points, std::vector<uint32_t>& triangles)
{
    std::vector<uint32_t> ring(points.size());
    for (uint32_t i = 0; i < ring.size(); ++i)
        ring[i] = i;
    size_t i = 0;
    size_t sinceLastEar = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        const uint32_t prev = ring[(i + n - 1) % n];
        const uint32_t cur = ring[i % n];
        const uint32_t next = ring[(i + 1) % n];
        bool ear = cross2(points[prev], points[cur], points[next]) > 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const uint32_t other = ring[k];
            if (other == prev || other == cur || other == next)
                continue;
            if (points[other] == points[prev] || points[other] == points[cur] || points[other] == points[next])
                continue;
            if (insideTriangle(points[other], points[prev], points[cur], points[next]))
                ear = false;
        }
        // A polygon without ears (degenerate or self-intersecting) still
        // has to be split: after a full round, clip wherever we are.
        if (ear || sinceLastEar >= n) {
            triangles.insert(triangles.end(), {prev, cur, next});
            ring.erase(ring.begin() + std::ptrdiff_t(i % n));
            sinceLastEar = 0;
            if (i >= ring.size())
                i = 0;
        } else {
            i = (i + 1) % n;
            ++sinceLastEar;
        }
    }
    triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
}

} // namespace

void triangulate_polygonal_facets(SurfaceMesh32f& mesh, const TriangulationOptions& options)
{
    if (options.scheme != TriangulationOptions::Scheme::Earcut)
        throw Error("unsupported triangulation scheme");
    if (mesh.get_dimension() != 2 && mesh.get_dimension() != 3)
        throw Error("only meshes of dimension 2 or 3 can be triangulated");
    const uint32_t facets = mesh.get_num_facets();
    size_t triangleCount = 0;
    for (uint32_t f = 0; f < facets; ++f)
        if (mesh.get_facet_size(f) >= 3)
            triangleCount += mesh.get_facet_size(f) - 2;
    if (triangleCount * 3 > size_t(std::numeric_limits<uint32_t>::max()))
        throw Error("too many corners after triangulation");

    std::vector<uint32_t> offsets;
    std::vector<uint32_t> cornerToVertex;
    std::vector<uint32_t> cornerSource;
    std::vector<uint32_t> facetSource;
    offsets.reserve(triangleCount + 1);
    cornerToVertex.reserve(triangleCount * 3);
    cornerSource.reserve(triangleCount * 3);
    facetSource.reserve(triangleCount);
    offsets.push_back(0);

    std::vector<Point2> projected;
    std::vector<uint32_t> local;
    for (uint32_t f = 0; f < facets; ++f) {
        const uint32_t size = mesh.get_facet_size(f);
        if (size < 3)
            continue;
        const uint32_t first = mesh.get_facet_corner_begin(f);
        local.clear();
        if (size == 3) {
            local = {0, 1, 2};
        } else {
            // Project on the plane of the Newell normal, oriented so that
            // the polygon runs counter-clockwise.
            Geometry::Vec3 normal = Geometry::newellNormal(mesh, f);
            if (normal.norm() == 0.0 || !std::isfinite(normal.norm()))
                normal = Geometry::Vec3::UnitZ();
            normal.normalize();
            const Geometry::Vec3 helper =
                std::abs(normal.x()) < 0.9 ? Geometry::Vec3::UnitX() : Geometry::Vec3::UnitY();
            const Geometry::Vec3 u = normal.cross(helper).normalized();
            const Geometry::Vec3 v = normal.cross(u);
            projected.clear();
            for (uint32_t k = 0; k < size; ++k) {
                const Geometry::Vec3 p = Geometry::position(mesh, mesh.get_corner_vertex(first + k));
                projected.emplace_back(p.dot(u), p.dot(v));
            }
            clipEars(projected, local);
        }
        for (size_t t = 0; t < local.size(); t += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t corner = first + local[t + k];
                cornerToVertex.push_back(mesh.get_corner_vertex(corner));
                cornerSource.push_back(corner);
            }
            offsets.push_back(uint32_t(cornerToVertex.size()));
            facetSource.push_back(f);
        }
    }
    mesh.replace_facets(std::move(offsets), std::move(cornerToVertex), cornerSource, facetSource);
}

} // namespace Ptv::MeshProc
