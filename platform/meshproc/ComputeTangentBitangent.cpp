// compute_tangent_bitangent: per-corner tangent frames from UVs.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"

#include <cmath>

namespace Ptv::MeshProc {

namespace {

using Geometry::Vec3;

// The named attribute, or the first indexed one of the usage.
AttributeId findFrameInput(const SurfaceMesh32f& mesh, const std::string& name, AttributeUsage usage,
                           const char* what)
{
    if (!name.empty()) {
        const AttributeId id = mesh.get_attribute_id(name);
        if (id == invalid_attribute_id)
            throw Error(std::string("no ") + what + " attribute named " + name);
        return id;
    }
    AttributeId found = invalid_attribute_id;
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        if (found == invalid_attribute_id && base.is_indexed() && base.get_usage() == usage)
            found = id;
    });
    if (found == invalid_attribute_id)
        throw Error(std::string("no indexed ") + what + " attribute");
    return found;
}

// Any unit vector orthogonal to n.
Vec3 someOrthogonal(const Vec3& n)
{
    const Vec3 helper = std::abs(n.x()) < 0.9 ? Vec3::UnitX() : Vec3::UnitY();
    const Vec3 t = helper - n * n.dot(helper);
    return t.normalized();
}

AttributeId writeFrameAttribute(SurfaceMesh32f& mesh, const std::string& name, AttributeUsage usage,
                                AttributeElement element, size_t channels, std::vector<float> values)
{
    if (element == AttributeElement::Corner) {
        auto attribute = std::make_unique<Attribute<float>>(element, usage, channels);
        attribute->assign(std::move(values));
        return mesh.set_attribute(name, std::move(attribute));
    }
    auto attribute = std::make_unique<IndexedAttribute<float, uint32_t>>(usage, channels);
    attribute->values().assign(std::move(values));
    std::vector<uint32_t> indices(mesh.get_num_corners());
    for (uint32_t c = 0; c < indices.size(); ++c)
        indices[c] = c;
    attribute->indices().assign(std::move(indices));
    const AttributeId id = mesh.set_attribute(name, std::move(attribute));
    weld_indexed_attribute(mesh, id);
    return id;
}

} // namespace

TangentBitangentResult compute_tangent_bitangent(SurfaceMesh32f& mesh, const TangentBitangentOptions& options)
{
    if (options.output_element_type != AttributeElement::Indexed
        && options.output_element_type != AttributeElement::Corner)
        throw Error("tangent frames are written to corner or indexed attributes only");
    if (mesh.get_dimension() != 3)
        throw Error("tangent frames need a mesh of dimension 3");
    if (!mesh.is_triangle_mesh())
        throw Error("tangent frames need a triangle mesh");
    if (options.tangent_attribute_name.empty() || options.bitangent_attribute_name.empty()
        || options.tangent_attribute_name == options.bitangent_attribute_name)
        throw Error("tangent and bitangent need two different names");

    const uint32_t corners = mesh.get_num_corners();
    const std::vector<double> uvs =
        Geometry::cornerRows(mesh, findFrameInput(mesh, options.uv_attribute_name, AttributeUsage::UV, "UV"), 2);
    const std::vector<double> normals = Geometry::cornerRows(
        mesh, findFrameInput(mesh, options.normal_attribute_name, AttributeUsage::Normal, "normal"), 3);

    std::vector<double> existing;
    const bool keepTangent = options.keep_existing_tangent && mesh.has_attribute(options.tangent_attribute_name);
    if (keepTangent)
        existing = Geometry::cornerRows(mesh, mesh.get_attribute_id(options.tangent_attribute_name), 3);

    const size_t channels = options.pad_with_sign ? 4 : 3;
    std::vector<float> tangents(size_t(corners) * channels);
    std::vector<float> bitangents(size_t(corners) * channels);
    for (uint32_t f = 0; f < mesh.get_num_facets(); ++f) {
        const uint32_t c0 = mesh.get_facet_corner_begin(f);
        const Vec3 p0 = Geometry::position(mesh, mesh.get_corner_vertex(c0));
        const Vec3 e1 = Geometry::position(mesh, mesh.get_corner_vertex(c0 + 1)) - p0;
        const Vec3 e2 = Geometry::position(mesh, mesh.get_corner_vertex(c0 + 2)) - p0;
        const double du1 = uvs[2 * (c0 + 1)] - uvs[2 * c0];
        const double dv1 = uvs[2 * (c0 + 1) + 1] - uvs[2 * c0 + 1];
        const double du2 = uvs[2 * (c0 + 2)] - uvs[2 * c0];
        const double dv2 = uvs[2 * (c0 + 2) + 1] - uvs[2 * c0 + 1];
        const double det = du1 * dv2 - du2 * dv1;
        Vec3 faceTangent = Vec3::Zero();
        Vec3 faceBitangent = Vec3::Zero();
        if (det != 0.0 && std::isfinite(det)) {
            faceTangent = (e1 * dv2 - e2 * dv1) / det;
            faceBitangent = (e2 * du1 - e1 * du2) / det;
        }
        for (uint32_t c = c0; c < c0 + 3; ++c) {
            Vec3 n(normals[3 * c], normals[3 * c + 1], normals[3 * c + 2]);
            n = n.norm() > 0 ? Vec3(n.normalized()) : Vec3::UnitZ();
            Vec3 t;
            if (keepTangent) {
                t = Vec3(existing[3 * c], existing[3 * c + 1], existing[3 * c + 2]);
            } else {
                t = faceTangent - n * n.dot(faceTangent);
                t = t.norm() > 0 ? Vec3(t.normalized()) : someOrthogonal(n);
            }
            Vec3 b = faceBitangent - n * n.dot(faceBitangent);
            if (options.orthogonalize_bitangent && t.norm() > 0)
                b -= t.normalized() * t.normalized().dot(b);
            const double sign = n.cross(t).dot(faceBitangent) < 0 ? -1.0 : 1.0;
            b = b.norm() > 0 ? Vec3(b.normalized()) : Vec3(sign * n.cross(t).normalized());
            for (int i = 0; i < 3; ++i) {
                tangents[c * channels + size_t(i)] = float(t[i]);
                bitangents[c * channels + size_t(i)] = float(b[i]);
            }
            if (options.pad_with_sign) {
                tangents[c * channels + 3] = float(sign);
                bitangents[c * channels + 3] = float(sign);
            }
        }
    }

    TangentBitangentResult result;
    if (keepTangent)
        result.tangent_id = mesh.get_attribute_id(options.tangent_attribute_name);
    else
        result.tangent_id = writeFrameAttribute(mesh, options.tangent_attribute_name, AttributeUsage::Tangent,
                                                options.output_element_type, channels, std::move(tangents));
    result.bitangent_id = writeFrameAttribute(mesh, options.bitangent_attribute_name, AttributeUsage::Bitangent,
                                              options.output_element_type, channels, std::move(bitangents));
    return result;
}

} // namespace Ptv::MeshProc
