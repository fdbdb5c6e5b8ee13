// compute_normal: weighted corner normals with a feature angle.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/RowWelder.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::MeshProc {

namespace {

using Geometry::Vec3;

// The corner's weight in the normal of its vertex.
float cornerWeight(const SurfaceMesh32f& mesh, uint32_t facet, uint32_t corner, NormalWeightingType type)
{
    if (type == NormalWeightingType::Uniform)
        return 1.0f;
    const uint32_t begin = mesh.get_facet_corner_begin(facet);
    const uint32_t size = mesh.get_facet_size(facet);
    const uint32_t k = corner - begin;
    const Vec3 p = Geometry::position(mesh, mesh.get_corner_vertex(corner));
    const Vec3 a = Geometry::position(mesh, mesh.get_corner_vertex(begin + (k + size - 1) % size)) - p;
    const Vec3 b = Geometry::position(mesh, mesh.get_corner_vertex(begin + (k + 1) % size)) - p;
    if (type == NormalWeightingType::CornerTriangleArea)
        return float(0.5 * a.cross(b).norm());
    return float(std::atan2(a.cross(b).norm(), a.dot(b)));
}

/// A facet normal by the bits of its three floats (equal normals have equal
/// bits, but for the sign of a zero, which only splits a cached sum).
using NormalBits = std::array<uint32_t, 3>;

NormalBits bitsOf(const Eigen::Vector3f& normal)
{
    NormalBits bits{};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&bits[size_t(i)], &normal[i], sizeof(float));
    return bits;
}

struct NormalBitsHash
{
    size_t operator()(const NormalBits& bits) const
    {
        return (size_t(bits[0]) * 0x9E3779B1u) ^ (size_t(bits[1]) * 0x85EBCA77u) ^ (size_t(bits[2]) * 0xC2B2AE3Du);
    }
};

// Unit facet normals: the existing attribute unless asked to recompute.
std::vector<Eigen::Vector3f> facetNormalsOf(SurfaceMesh32f& mesh, const NormalOptions& options)
{
    const uint32_t facets = mesh.get_num_facets();
    const std::string& facetName = options.facet_normal_attribute_name;
    const bool hadFacetNormals = mesh.has_attribute(facetName);
    std::vector<Eigen::Vector3f> normals(facets, Eigen::Vector3f::Zero());
    if (hadFacetNormals && !options.recompute_facet_normals) {
        const AttributeId id = mesh.get_attribute_id(facetName);
        const AttributeBase& base = mesh.get_attribute_base(id);
        if (base.get_element_type() != AttributeElement::Facet || base.get_num_channels() != 3)
            throw Error("facet normal attribute " + facetName + " is not a facet attribute of 3 channels");
        visitValueType(base.get_value_type(), [&](auto tag) {
            const auto& attribute = mesh.get_attribute<decltype(tag)>(id);
            for (uint32_t f = 0; f < facets; ++f)
                normals[f] = Eigen::Vector3f(float(attribute.get(f, 0)), float(attribute.get(f, 1)),
                                             float(attribute.get(f, 2)));
        });
        return normals;
    }
    for (uint32_t f = 0; f < facets; ++f) {
        const Vec3 n = Geometry::newellNormal(mesh, f);
        const double length = n.norm();
        if (length > 0 && std::isfinite(length))
            normals[f] = (n / length).cast<float>();
    }
    if (options.keep_facet_normals) {
        auto attribute = std::make_unique<Attribute<float>>(AttributeElement::Facet, AttributeUsage::Normal, 3);
        std::vector<float> values;
        values.reserve(size_t(facets) * 3);
        for (const Eigen::Vector3f& n : normals)
            values.insert(values.end(), {n.x(), n.y(), n.z()});
        attribute->assign(std::move(values));
        mesh.set_attribute(facetName, std::move(attribute));
    }
    return normals;
}

} // namespace

AttributeId compute_normal(SurfaceMesh32f& mesh, float featureAngle, std::span<const uint32_t> coneVertices,
                           const NormalOptions& options)
{
    if (mesh.get_dimension() != 3)
        throw Error("normals need a mesh of dimension 3");
    if (options.output_attribute_name.empty() || options.facet_normal_attribute_name.empty())
        throw Error("normal attribute names must not be empty");
    const uint32_t facets = mesh.get_num_facets();
    const uint32_t corners = mesh.get_num_corners();
    const uint32_t vertices = mesh.get_num_vertices();
    const std::vector<Eigen::Vector3f> facetNormals = facetNormalsOf(mesh, options);

    // Corners around each vertex (compressed rows), each corner's facet and weight.
    std::vector<uint32_t> firstCorner(size_t(vertices) + 1, 0);
    for (uint32_t c = 0; c < corners; ++c)
        ++firstCorner[mesh.get_corner_vertex(c) + 1];
    for (uint32_t v = 0; v < vertices; ++v)
        firstCorner[v + 1] += firstCorner[v];
    std::vector<uint32_t> cornersAround(corners);
    std::vector<uint32_t> cornerFacet(corners);
    std::vector<float> weights(corners);
    {
        std::vector<uint32_t> fill(firstCorner.begin(), firstCorner.end() - 1);
        for (uint32_t f = 0; f < facets; ++f)
            for (uint32_t c = mesh.get_facet_corner_begin(f); c < mesh.get_facet_corner_end(f); ++c) {
                cornersAround[fill[mesh.get_corner_vertex(c)]++] = c;
                cornerFacet[c] = f;
                weights[c] = cornerWeight(mesh, f, c, options.weight_type);
            }
    }
    std::vector<char> isCone(vertices, 0);
    for (uint32_t v : coneVertices)
        if (v < vertices)
            isCone[v] = 1;

    // The weighted sum over the corners around v whose facet normal lies
    // within the feature angle of `own`.
    const float cosThreshold = std::cos(featureAngle);
    const auto sumAround = [&](uint32_t v, const Eigen::Vector3f& own) {
        Vec3 sum = Vec3::Zero();
        for (uint32_t k = firstCorner[v]; k < firstCorner[v + 1]; ++k) {
            const uint32_t other = cornersAround[k];
            const Eigen::Vector3f& normal = facetNormals[cornerFacet[other]];
            if (own.dot(normal) >= cosThreshold)
                sum += double(weights[other]) * normal.cast<double>();
        }
        return sum;
    };
    // The sum of a corner depends on its facet's normal only (and on the
    // corner itself when that normal is not within the feature angle of
    // itself: a degenerate facet's zero normal): corners of one vertex whose
    // facets share a normal (a flat region, or the hub of a fan of
    // degenerate triangles) take the same sum, made once per distinct
    // normal, found by its bits.
    std::vector<Eigen::Vector3f> cornerNormals(corners);
    std::unordered_map<NormalBits, Vec3, NormalBitsHash> sums;
    for (uint32_t v = 0; v < vertices; ++v) {
        sums.clear();
        for (uint32_t k = firstCorner[v]; k < firstCorner[v + 1]; ++k) {
            const uint32_t c = cornersAround[k];
            const Eigen::Vector3f& own = facetNormals[cornerFacet[c]];
            Vec3 sum = Vec3::Zero();
            if (!isCone[v]) {
                // (A cone's corners keep their facets' normals.)
                const auto [known, added] = sums.try_emplace(bitsOf(own));
                if (added)
                    known->second = sumAround(v, own);
                sum = known->second;
                if (!(own.dot(own) >= cosThreshold))
                    sum += double(weights[c]) * own.cast<double>(); // the corner counts itself
            }
            const double length = sum.norm();
            cornerNormals[c] = length > 0 && std::isfinite(length) ? Eigen::Vector3f((sum / length).cast<float>()) : own;
        }
    }
    RowWelder<float> welder(3, vertices);
    std::vector<uint32_t> indices(corners);
    for (uint32_t c = 0; c < corners; ++c) {
        const Eigen::Vector3f& n = cornerNormals[c];
        const float row[] = {n.x(), n.y(), n.z()};
        indices[c] = welder.insert(row);
    }

    auto output = std::make_unique<IndexedAttribute<float, uint32_t>>(AttributeUsage::Normal, 3);
    output->values().assign(welder.takeRows());
    output->indices().assign(std::move(indices));
    if (corners > 0 && output->values().get_num_elements() == 0)
        output->values().resize_elements(1);
    return mesh.set_attribute(options.output_attribute_name, std::move(output));
}

} // namespace Ptv::MeshProc
