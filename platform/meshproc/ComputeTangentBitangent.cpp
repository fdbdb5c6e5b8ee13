// compute_tangent_bitangent: per-corner tangent frames from UVs.

#include "platform/meshproc/MeshGeometry.h"
#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/RowWelder.h"

#include <cmath>
#include <optional>

namespace Ptv::MeshProc {

namespace {

using Geometry::Vec3;

// The named attribute, or the first indexed one of the usage.
AttributeId findFrameInput(const SurfaceMesh32f& mesh, const std::string& name, AttributeUsage usage,
                           const char* what)
{
    // For a given name only existence is checked, not usage or element; CornerReader later refuses
    // elements it cannot read per corner.
    if (!name.empty()) {
        const AttributeId id = mesh.get_attribute_id(name);
        if (id == invalid_attribute_id)
            throw Error(std::string("no ") + what + " attribute named " + name);
        return id;
    }
    AttributeId found = invalid_attribute_id;
    mesh.seq_foreach_attribute_id([&](AttributeId id) {
        const AttributeBase& base = mesh.get_attribute_base(id);
        // The visit runs over all ids, so the first condition is what keeps the earliest match
        // from being overwritten.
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
    // Expects a unit n. The helper axis must not be nearly parallel to n, or the difference below
    // would shrink towards zero: n = (1, 0, 0) switches to Y, while n = (0, 0, 1) uses X and
    // yields X.
    const Vec3 helper = std::abs(n.x()) < 0.9 ? Vec3::UnitX() : Vec3::UnitY();
    const Vec3 t = helper - n * n.dot(helper);
    return t.normalized();
}

// One output frame attribute: per-corner rows, or welded rows and indices.
class FrameOutput
{
public:
    // The element picks which buffer is filled: plain rows for Corner, otherwise welder rows plus
    // indices. `corners` only reserves capacity and does not limit how many rows may be added.
    FrameOutput(AttributeElement element, size_t channels, uint32_t corners)
        : m_element(element)
        , m_channels(channels)
        , m_welder(channels)
    {
        if (element == AttributeElement::Corner)
            m_rows.reserve(size_t(corners) * channels);
        else
            m_indices.reserve(corners);
    }

    // Call once per corner in corner order, because neither buffer records which corner a row
    // belongs to. The row must hold exactly `m_channels` floats.
    void add(std::span<const float> row)
    {
        if (m_element == AttributeElement::Corner)
            m_rows.insert(m_rows.end(), row.begin(), row.end());
        else
            m_indices.push_back(m_welder.insert(row));
    }

    // Moves the collected buffers into the new attribute, so call it once, after the last add.
    AttributeId store(SurfaceMesh32f& mesh, const std::string& name, AttributeUsage usage)
    {
        if (m_element == AttributeElement::Corner) {
            auto attribute = std::make_unique<Attribute<float>>(m_element, usage, m_channels);
            attribute->assign(std::move(m_rows));
            return mesh.set_attribute(name, std::move(attribute));
        }
        auto attribute = std::make_unique<IndexedAttribute<float, uint32_t>>(usage, m_channels);
        attribute->values().assign(m_welder.takeRows());
        attribute->indices().assign(std::move(m_indices));
        return mesh.set_attribute(name, std::move(attribute));
    }

private:
    AttributeElement m_element;
    size_t m_channels;
    RowWelder<float> m_welder;
    std::vector<float> m_rows;
    std::vector<uint32_t> m_indices;
};

} // namespace

// Derives one tangent and bitangent per triangle from its UV edges, then fits them to the normal
// at each of its corners. Rows are gathered in two FrameOutput objects and written to the mesh
// only after the loop, since the readers may still hold a span into an attribute that storing
// would replace.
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
    const Geometry::CornerReader uvs(mesh, findFrameInput(mesh, options.uv_attribute_name, AttributeUsage::UV, "UV"));
    const Geometry::CornerReader normals(
        mesh, findFrameInput(mesh, options.normal_attribute_name, AttributeUsage::Normal, "normal"));
    // Asking to keep a tangent that does not exist falls back to computing it.
    const bool keepTangent = options.keep_existing_tangent && mesh.has_attribute(options.tangent_attribute_name);
    std::optional<Geometry::CornerReader> existing;
    if (keepTangent)
        existing.emplace(mesh, mesh.get_attribute_id(options.tangent_attribute_name));

    const size_t channels = options.pad_with_sign ? 4 : 3;
    FrameOutput tangents(options.output_element_type, channels, keepTangent ? 0 : corners);
    FrameOutput bitangents(options.output_element_type, channels, corners);
    for (uint32_t f = 0; f < mesh.get_num_facets(); ++f) {
        const uint32_t c0 = mesh.get_facet_corner_begin(f);
        const Vec3 p0 = Geometry::position(mesh, mesh.get_corner_vertex(c0));
        const Vec3 e1 = Geometry::position(mesh, mesh.get_corner_vertex(c0 + 1)) - p0;
        const Vec3 e2 = Geometry::position(mesh, mesh.get_corner_vertex(c0 + 2)) - p0;
        const double du1 = uvs.get(c0 + 1, f, 0) - uvs.get(c0, f, 0);
        const double dv1 = uvs.get(c0 + 1, f, 1) - uvs.get(c0, f, 1);
        const double du2 = uvs.get(c0 + 2, f, 0) - uvs.get(c0, f, 0);
        const double dv2 = uvs.get(c0 + 2, f, 1) - uvs.get(c0, f, 1);
        // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T and B. With e1 = (2, 0,
        // 0), e2 = (0, 2, 0) and UVs (0, 0), (1, 0), (0, 1), det is 1, T = (2, 0, 0) and B = (0,
        // 2, 0).
        const double det = du1 * dv2 - du2 * dv1;
        Vec3 faceTangent = Vec3::Zero();
        Vec3 faceBitangent = Vec3::Zero();
        // A triangle without UV area keeps zero vectors here, which the corner loop replaces by
        // fallback directions.
        if (det != 0.0 && std::isfinite(det)) {
            faceTangent = (e1 * dv2 - e2 * dv1) / det;
            faceBitangent = (e2 * du1 - e1 * du2) / det;
        }
        for (uint32_t c = c0; c < c0 + 3; ++c) {
            Vec3 n = normals.get3(c, f);
            // The projections below assume a unit n, so a zero normal becomes +Z.
            n = n.norm() > 0 ? Vec3(n.normalized()) : Vec3::UnitZ();
            Vec3 t;
            if (existing) {
                // A kept tangent is neither normalised nor projected, which is why later steps
                // normalise t themselves.
                t = existing->get3(c, f);
            } else {
                // Removes the part along n; if nothing is left, any direction in the normal's
                // plane serves.
                t = faceTangent - n * n.dot(faceTangent);
                t = t.norm() > 0 ? Vec3(t.normalized()) : someOrthogonal(n);
            }
            Vec3 b = faceBitangent - n * n.dot(faceBitangent);
            // A kept tangent can be zero and then has no direction to remove.
            if (options.orthogonalize_bitangent && t.norm() > 0)
                b -= t.normalized() * t.normalized().dot(b);
            // Handedness compares n x t with the UV bitangent. If u is mirrored in the example
            // above, T = (-2, 0, 0) and B stays (0, 2, 0); with n = +Z, n x t = (0, -1, 0), so the
            // sign is -1. A zero face bitangent gives +1.
            const double sign = n.cross(t).dot(faceBitangent) < 0 ? -1.0 : 1.0;
            // When no bitangent is left after projection, it is rebuilt from n and t with the same
            // sign.
            b = b.norm() > 0 ? Vec3(b.normalized()) : Vec3(sign * n.cross(t).normalized());
            const float tangentRow[] = {float(t.x()), float(t.y()), float(t.z()), float(sign)};
            const float bitangentRow[] = {float(b.x()), float(b.y()), float(b.z()), float(sign)};
            // The rows hold four floats, and the span cuts off the sign unless padding was
            // requested.
            if (!existing)
                tangents.add(std::span<const float>(tangentRow, channels));
            bitangents.add(std::span<const float>(bitangentRow, channels));
        }
    }

    TangentBitangentResult result;
    // With a kept tangent nothing was added to `tangents`, so the existing id is returned instead
    // of storing an empty attribute.
    result.tangent_id = keepTangent ? mesh.get_attribute_id(options.tangent_attribute_name)
                                    : tangents.store(mesh, options.tangent_attribute_name, AttributeUsage::Tangent);
    result.bitangent_id = bitangents.store(mesh, options.bitangent_attribute_name, AttributeUsage::Bitangent);
    return result;
}

} // namespace Ptv::MeshProc
