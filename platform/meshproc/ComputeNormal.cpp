// compute_normal: weighted corner normals with a feature angle.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/RowWelder.h"

#include <algorithm>
#include <cmath>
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
    // within the feature angle of `own` (and over corner c itself).
    const float cosThreshold = std::cos(featureAngle);
    const auto sumAround = [&](uint32_t v, uint32_t c, const Eigen::Vector3f& own) {
        Vec3 sum = Vec3::Zero();
        for (uint32_t k = firstCorner[v]; k < firstCorner[v + 1]; ++k) {
            const uint32_t other = cornersAround[k];
            const Eigen::Vector3f& normal = facetNormals[cornerFacet[other]];
            if (other == c || own.dot(normal) >= cosThreshold)
                sum += double(weights[other]) * normal.cast<double>();
        }
        return sum;
    };
    // Corners of one vertex whose facets share a normal (a flat region
    // around a vertex of many facets) take the same sum: it is made once
    // per distinct normal, not once per corner.
    std::vector<Eigen::Vector3f> cornerNormals(corners);
    std::vector<std::pair<Eigen::Vector3f, Vec3>> sums;
    for (uint32_t v = 0; v < vertices; ++v) {
        sums.clear();
        for (uint32_t k = firstCorner[v]; k < firstCorner[v + 1]; ++k) {
            const uint32_t c = cornersAround[k];
            const Eigen::Vector3f& own = facetNormals[cornerFacet[c]];
            Vec3 sum = Vec3::Zero();
            if (isCone[v]) {
                // Each corner keeps its facet's normal.
            } else if (!(own.dot(own) >= cosThreshold)) {
                // The corner counts itself only through being itself.
                sum = sumAround(v, c, own);
            } else {
                const auto known =
                    std::find_if(sums.begin(), sums.end(), [&own](const auto& entry) { return entry.first == own; });
                if (known != sums.end()) {
                    sum = known->second;
                } else {
                    sum = sumAround(v, c, own);
                    sums.emplace_back(own, sum);
                }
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
