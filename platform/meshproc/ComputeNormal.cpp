// compute_normal: weighted corner normals with a feature angle.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"

#include <cmath>

namespace Ptv::MeshProc {

namespace {

using Geometry::Vec3;

// The corner's weight in the normal of its vertex.
double cornerWeight(const SurfaceMesh32f& mesh, uint32_t facet, uint32_t corner, NormalWeightingType type)
{
    if (type == NormalWeightingType::Uniform)
        return 1.0;
    const uint32_t begin = mesh.get_facet_corner_begin(facet);
    const uint32_t size = mesh.get_facet_size(facet);
    const uint32_t k = corner - begin;
    const Vec3 p = Geometry::position(mesh, mesh.get_corner_vertex(corner));
    const Vec3 a = Geometry::position(mesh, mesh.get_corner_vertex(begin + (k + size - 1) % size)) - p;
    const Vec3 b = Geometry::position(mesh, mesh.get_corner_vertex(begin + (k + 1) % size)) - p;
    if (type == NormalWeightingType::CornerTriangleArea)
        return 0.5 * a.cross(b).norm();
    return std::atan2(a.cross(b).norm(), a.dot(b));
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

    // Facet normals: the existing attribute unless asked to recompute.
    const std::string& facetName = options.facet_normal_attribute_name;
    const bool hadFacetNormals = mesh.has_attribute(facetName);
    std::vector<Vec3> facetNormals(facets, Vec3::Zero());
    if (hadFacetNormals && !options.recompute_facet_normals) {
        const AttributeId id = mesh.get_attribute_id(facetName);
        const AttributeBase& base = mesh.get_attribute_base(id);
        if (base.get_element_type() != AttributeElement::Facet || base.get_num_channels() != 3)
            throw Error("facet normal attribute " + facetName + " is not a facet attribute of 3 channels");
        visitValueType(base.get_value_type(), [&](auto tag) {
            const auto& attribute = mesh.get_attribute<decltype(tag)>(id);
            for (uint32_t f = 0; f < facets; ++f)
                facetNormals[f] = Vec3(double(attribute.get(f, 0)), double(attribute.get(f, 1)),
                                       double(attribute.get(f, 2)));
        });
    } else {
        for (uint32_t f = 0; f < facets; ++f) {
            const Vec3 n = Geometry::newellNormal(mesh, f);
            const double length = n.norm();
            facetNormals[f] = length > 0 ? Vec3(n / length) : Vec3::Zero();
        }
        if (options.keep_facet_normals) {
            if (hadFacetNormals)
                mesh.delete_attribute(facetName);
            std::vector<float> values;
            values.reserve(size_t(facets) * 3);
            for (const Vec3& n : facetNormals)
                values.insert(values.end(), {float(n.x()), float(n.y()), float(n.z())});
            mesh.create_attribute<float>(facetName, AttributeElement::Facet, AttributeUsage::Normal, 3, values);
        }
    }

    // Corners around each vertex (compressed rows).
    std::vector<uint32_t> firstCorner(size_t(vertices) + 1, 0);
    for (uint32_t c = 0; c < corners; ++c)
        ++firstCorner[mesh.get_corner_vertex(c) + 1];
    for (uint32_t v = 0; v < vertices; ++v)
        firstCorner[v + 1] += firstCorner[v];
    std::vector<uint32_t> cornersAround(corners);
    std::vector<uint32_t> cornerFacet(corners);
    {
        std::vector<uint32_t> fill(firstCorner.begin(), firstCorner.end() - 1);
        for (uint32_t f = 0; f < facets; ++f)
            for (uint32_t c = mesh.get_facet_corner_begin(f); c < mesh.get_facet_corner_end(f); ++c) {
                cornersAround[fill[mesh.get_corner_vertex(c)]++] = c;
                cornerFacet[c] = f;
            }
    }
    std::vector<char> isCone(vertices, 0);
    for (uint32_t v : coneVertices)
        if (v < vertices)
            isCone[v] = 1;

    std::vector<double> weights(corners);
    for (uint32_t c = 0; c < corners; ++c)
        weights[c] = cornerWeight(mesh, cornerFacet[c], c, options.weight_type);

    const double cosThreshold = std::cos(double(featureAngle));
    std::vector<float> values(size_t(corners) * 3);
    for (uint32_t c = 0; c < corners; ++c) {
        const Vec3& own = facetNormals[cornerFacet[c]];
        const uint32_t v = mesh.get_corner_vertex(c);
        Vec3 sum = Vec3::Zero();
        if (!isCone[v]) {
            for (uint32_t k = firstCorner[v]; k < firstCorner[v + 1]; ++k) {
                const uint32_t other = cornersAround[k];
                const Vec3& normal = facetNormals[cornerFacet[other]];
                if (other == c || own.dot(normal) >= cosThreshold)
                    sum += weights[other] * normal;
            }
        }
        const double length = sum.norm();
        const Vec3 n = length > 0 && std::isfinite(length) ? Vec3(sum / length) : own;
        values[size_t(c) * 3] = float(n.x());
        values[size_t(c) * 3 + 1] = float(n.y());
        values[size_t(c) * 3 + 2] = float(n.z());
    }

    auto output = std::make_unique<IndexedAttribute<float, uint32_t>>(AttributeUsage::Normal, 3);
    output->values().assign(std::move(values));
    std::vector<uint32_t> indices(corners);
    for (uint32_t c = 0; c < corners; ++c)
        indices[c] = c;
    output->indices().assign(std::move(indices));
    const AttributeId id = mesh.set_attribute(options.output_attribute_name, std::move(output));
    weld_indexed_attribute(mesh, id);
    return id;
}

} // namespace Ptv::MeshProc
