// triangulate_polygonal_facets: ear clipping of each polygon projected on
// the plane of its Newell normal, with the reflex vertices in a tree and the
// vertices known to be no ear passed over, so that a face of many vertices
// takes about linear time, a face without ears included.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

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

/// The greatest `cross2(o, a, p)` over the points p of the box, as the
/// floating-point formula computes it: each of its steps is monotone in
/// p.x and p.y, so the corner the signs pick bounds every point of the box.
double maxCross(const Point2& o, const Point2& a, const Point2& low, const Point2& high)
{
    const double ax = a.x() - o.x();
    const double ay = a.y() - o.y();
    const double py = ax >= 0 ? high.y() : low.y();
    const double px = ay >= 0 ? low.x() : high.x();
    return ax * (py - o.y()) - ay * (px - o.x());
}

/// The reflex (not strictly convex) vertices of a polygon being clipped,
/// for the ear test: for a simple polygon only a reflex vertex can lie in
/// the triangle of a convex vertex without a reflex one lying there as
/// well, so the convex vertices need no looking at. Every vertex at a
/// finite place sits in a two-dimensional tree (an array split at its
/// median, x and y in turn) that keeps the number and the bounds of the
/// reflex vertices of each subtree, so that a search passes over subtrees
/// without a reflex vertex and over those whose reflex vertices lie outside
/// the ear (beyond one of its edges); a vertex turning reflex or convex (as
/// clipping goes on, or in a polygon that crosses itself) brings the counts
/// and bounds on its way up to date.
/// A vertex at no finite place lies inside no triangle and is left out.
class ReflexIndex
{
public:
    static constexpr uint32_t none = std::numeric_limits<uint32_t>::max();

    /// The index of the points, of which those flagged are reflex.
    ReflexIndex(const std::vector<Point2>& points, std::vector<uint8_t> reflex)
        : m_points(points)
        , m_where(points.size(), none)
        , m_reflex(std::move(reflex))
    {
        for (uint32_t v = 0; v < uint32_t(points.size()); ++v) {
            if (points[v].allFinite())
                m_tree.push_back(v);
        }
        build(0, m_tree.size(), 0);
        m_live.assign(m_tree.size(), 0);
        m_low.resize(m_tree.size());
        m_high.resize(m_tree.size());
        for (size_t i = 0; i < m_tree.size(); ++i)
            m_where[m_tree[i]] = uint32_t(i);
        if (!m_tree.empty())
            summarise(0, m_tree.size());
    }

    bool isReflex(uint32_t vertex) const { return m_reflex[vertex] != 0; }

    void set(uint32_t vertex, bool reflex)
    {
        if (reflex == isReflex(vertex))
            return;
        m_reflex[vertex] = reflex ? 1 : 0;
        const uint32_t at = m_where[vertex];
        if (at == none)
            return;
        // One more or one fewer reflex vertex in each subtree on the way to
        // it, whose bounds are then made again from below.
        m_path.clear();
        size_t low = 0;
        size_t high = m_tree.size();
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            m_live[mid] = reflex ? m_live[mid] + 1 : m_live[mid] - 1;
            m_path.emplace_back(low, high);
            if (at == mid)
                break;
            if (at < mid)
                high = mid;
            else
                low = mid + 1;
        }
        for (auto step = m_path.rbegin(); step != m_path.rend(); ++step)
            bound(step->first, step->second);
    }

    /// A reflex vertex other than the three (by index or by position) that
    /// lies in the closed triangle, or `none`.
    uint32_t findInside(uint32_t a, uint32_t b, uint32_t c) const
    {
        if (m_tree.empty() || m_live[m_tree.size() / 2] == 0)
            return none;
        const Query query{this, a, b, c};
        return search(query, 0, m_tree.size());
    }

private:
    struct Query
    {
        Query(const ReflexIndex* index, uint32_t a, uint32_t b, uint32_t c)
            : index(index)
            , a(a)
            , b(b)
            , c(c)
            , low(index->m_points[a].cwiseMin(index->m_points[b]).cwiseMin(index->m_points[c]))
            , high(index->m_points[a].cwiseMax(index->m_points[b]).cwiseMax(index->m_points[c]))
        {
        }

        const ReflexIndex* index;
        uint32_t a;
        uint32_t b;
        uint32_t c;
        /// The triangle's bounds: a box outside them is passed over at once.
        Point2 low;
        Point2 high;

        /// Whether the box may hold a point of the closed triangle.
        bool meets(const Point2& boxLow, const Point2& boxHigh) const
        {
            if (boxLow.x() > high.x() || boxLow.y() > high.y() || boxHigh.x() < low.x() || boxHigh.y() < low.y())
                return false;
            const std::vector<Point2>& points = index->m_points;
            const Point2& pa = points[a];
            const Point2& pb = points[b];
            const Point2& pc = points[c];
            return maxCross(pa, pb, boxLow, boxHigh) >= 0 && maxCross(pb, pc, boxLow, boxHigh) >= 0
                   && maxCross(pc, pa, boxLow, boxHigh) >= 0;
        }

        bool inside(uint32_t other) const
        {
            if (other == a || other == b || other == c)
                return false;
            const std::vector<Point2>& points = index->m_points;
            const Point2& p = points[other];
            return p != points[a] && p != points[b] && p != points[c]
                   && insideTriangle(p, points[a], points[b], points[c]);
        }
    };

    /// Arranges [low, high) so that its middle holds the median along the
    /// axis of the depth, the smaller half before it and the rest after.
    void build(size_t low, size_t high, int depth)
    {
        if (high - low < 2)
            return;
        const size_t mid = low + (high - low) / 2;
        const int axis = depth % 2;
        std::nth_element(m_tree.begin() + std::ptrdiff_t(low), m_tree.begin() + std::ptrdiff_t(mid),
                         m_tree.begin() + std::ptrdiff_t(high), [this, axis](uint32_t u, uint32_t v) {
                             return m_points[u][axis] < m_points[v][axis];
                         });
        build(low, mid, depth + 1);
        build(mid + 1, high, depth + 1);
    }

    /// Counts and bounds the reflex vertices of every subtree of [low, high),
    /// from below.
    void summarise(size_t low, size_t high)
    {
        const size_t mid = low + (high - low) / 2;
        m_live[mid] = isReflex(m_tree[mid]) ? 1 : 0;
        for (const auto& [from, to] : {std::pair{low, mid}, std::pair{mid + 1, high}}) {
            if (from >= to)
                continue;
            summarise(from, to);
            m_live[mid] += m_live[from + (to - from) / 2];
        }
        bound(low, high);
    }

    /// Makes the bounds of the reflex vertices of the subtree of [low,
    /// high) from its middle vertex and its two subtrees (whose bounds hold).
    void bound(size_t low, size_t high)
    {
        const size_t mid = low + (high - low) / 2;
        bool any = false;
        const auto take = [&](const Point2& from, const Point2& to) {
            m_low[mid] = any ? Point2(m_low[mid].cwiseMin(from)) : from;
            m_high[mid] = any ? Point2(m_high[mid].cwiseMax(to)) : to;
            any = true;
        };
        if (isReflex(m_tree[mid]))
            take(m_points[m_tree[mid]], m_points[m_tree[mid]]);
        for (const auto& [from, to] : {std::pair{low, mid}, std::pair{mid + 1, high}}) {
            const size_t child = from + (to - from) / 2;
            if (from < to && m_live[child] > 0)
                take(m_low[child], m_high[child]);
        }
    }

    uint32_t search(const Query& query, size_t low, size_t high) const
    {
        if (low >= high)
            return none;
        const size_t mid = low + (high - low) / 2;
        if (m_live[mid] == 0 || !query.meets(m_low[mid], m_high[mid]))
            return none;
        const uint32_t vertex = m_tree[mid];
        if (isReflex(vertex) && query.inside(vertex))
            return vertex;
        const uint32_t found = search(query, low, mid);
        return found != none ? found : search(query, mid + 1, high);
    }

    const std::vector<Point2>& m_points;
    /// Each vertex's index in the tree; `none` for a vertex left out.
    std::vector<uint32_t> m_where;
    std::vector<uint8_t> m_reflex;
    std::vector<uint32_t> m_tree;
    /// Reflex vertices and bounds of the subtree whose middle is at each index.
    std::vector<uint32_t> m_live;
    std::vector<Point2> m_low;
    std::vector<Point2> m_high;
    /// The subtrees on the way to a vertex, a scratch list of `set`.
    std::vector<std::pair<size_t, size_t>> m_path;
};

// Appends the triangles of one polygon as triples of positions in
// `points` (counter-clockwise in the projection). The polygon is a ring of
// links; walking it, a convex vertex whose triangle holds no reflex vertex
// is clipped and the walk goes on at its successor, any other vertex is
// passed; after a full round without an ear (a polygon whose vertices lie
// on one line or at one place, or that crosses itself) the vertex where the
// round began is clipped. The walk passes without a test over the vertices
// known to be no ear: one that is not convex until a neighbour is clipped,
// one whose triangle holds a reflex vertex (its witness) until a neighbour
// is clipped or the witness turns convex; so a round without an ear ends at
// once, and a face without ears takes linear time. A polygon whose tests
// outrun a bound linear in its size is finished as a fan.
void clipEars(const std::vector<Point2>& points, std::vector<uint32_t>& triangles)
{
    const uint32_t n = uint32_t(points.size());
    std::vector<uint32_t> prev(n);
    std::vector<uint32_t> next(n);
    for (uint32_t v = 0; v < n; ++v) {
        prev[v] = (v + n - 1) % n;
        next[v] = (v + 1) % n;
    }
    const auto convex = [&](uint32_t v) { return cross2(points[prev[v]], points[v], points[next[v]]) > 0; };
    std::vector<uint8_t> reflexAtStart(n);
    for (uint32_t v = 0; v < n; ++v)
        reflexAtStart[v] = convex(v) ? 0 : 1;
    ReflexIndex reflex(points, std::move(reflexAtStart));

    // The vertices still to test, by place in the polygon: the walk goes to
    // the first one at or after where it stands.
    std::set<uint32_t> untested;
    for (uint32_t v = 0; v < n; ++v)
        untested.insert(untested.end(), v);
    std::vector<uint8_t> clipped(n, 0);
    std::vector<std::vector<uint32_t>> witnessed(n);
    const auto retest = [&](uint32_t v) {
        if (!clipped[v])
            untested.insert(v);
    };
    const auto setReflex = [&](uint32_t v, bool isReflex) {
        if (reflex.isReflex(v) && !isReflex) {
            for (uint32_t w : witnessed[v])
                retest(w);
            witnessed[v].clear();
        }
        reflex.set(v, isReflex);
    };

    uint32_t cur = 0;
    // Where the walk stood after the last clip: a round that finds no ear
    // ends there.
    uint32_t roundStart = 0;
    size_t remaining = n;
    size_t testsLeft = 16 * size_t(n) + 1024;
    while (remaining > 3 && testsLeft > 0) {
        auto due = untested.lower_bound(cur);
        if (due == untested.end())
            due = untested.begin();
        if (due != untested.end()) {
            cur = *due;
            untested.erase(due);
            --testsLeft;
            if (!convex(cur))
                continue;
            if (const uint32_t witness = reflex.findInside(prev[cur], cur, next[cur]); witness != ReflexIndex::none) {
                witnessed[witness].push_back(cur);
                continue;
            }
        } else {
            // A polygon without ears (degenerate or self-intersecting) still
            // has to be split: after a full round, the walk clips where it
            // began.
            cur = roundStart;
        }
        const uint32_t before = prev[cur];
        const uint32_t after = next[cur];
        triangles.insert(triangles.end(), {before, cur, after});
        clipped[cur] = 1;
        setReflex(cur, false);
        next[before] = after;
        prev[after] = before;
        --remaining;
        setReflex(before, !convex(before));
        setReflex(after, !convex(after));
        retest(before);
        retest(after);
        cur = roundStart = after;
    }
    if (remaining > 3) {
        // The tests outran their bound (only a polygon that crosses itself
        // all over gets there): a fan of what is left.
        for (uint32_t v = next[cur]; next[v] != cur; v = next[v])
            triangles.insert(triangles.end(), {cur, v, next[v]});
        return;
    }
    // The last three in the order they had in the polygon.
    uint32_t last[] = {cur, next[cur], next[next[cur]]};
    std::rotate(last, std::min_element(last, last + 3), last + 3);
    triangles.insert(triangles.end(), {last[0], last[1], last[2]});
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
