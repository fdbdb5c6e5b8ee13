#pragma once

// Geometry helpers shared by the mesh operations (not part of the
// interface): positions and attribute rows as Eigen vectors.

#include "platform/meshproc/SurfaceMesh.h"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <vector>

namespace Ptv::MeshProc::Geometry {

using Vec3 = Eigen::Vector3d;

/// The position of a vertex, missing coordinates as 0.
inline Vec3 position(const SurfaceMesh32f& mesh, uint32_t vertex)
{
    const auto p = mesh.get_position(vertex);
    Vec3 result = Vec3::Zero();
    for (size_t i = 0; i < p.size() && i < 3; ++i)
        result[Eigen::Index(i)] = p[i];
    return result;
}

/// Newell normal of a facet (not normalised; its length is twice the area
/// of a planar facet).
inline Vec3 newellNormal(const SurfaceMesh32f& mesh, uint32_t facet)
{
    const auto vertices = mesh.get_facet_vertices(facet);
    Vec3 normal = Vec3::Zero();
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 a = position(mesh, vertices[i]);
        const Vec3 b = position(mesh, vertices[(i + 1) % vertices.size()]);
        normal.x() += (a.y() - b.y()) * (a.z() + b.z());
        normal.y() += (a.z() - b.z()) * (a.x() + b.x());
        normal.z() += (a.x() - b.x()) * (a.y() + b.y());
    }
    return normal;
}

/// Reads an attribute per corner as doubles (missing channels as 0):
/// indexed, corner, vertex and facet attributes through their element.
/// Only the attribute's own rows are converted, not one row per corner.
class CornerReader
{
public:
    CornerReader(const SurfaceMesh32f& mesh, AttributeId id)
        : m_mesh(mesh)
    {
        const AttributeBase& base = mesh.get_attribute_base(id);
        m_element = base.get_element_type();
        m_channels = base.get_num_channels();
        if (m_element != AttributeElement::Indexed && m_element != AttributeElement::Corner
            && m_element != AttributeElement::Vertex && m_element != AttributeElement::Facet)
            throw Error("attribute " + mesh.get_attribute_name(id) + " cannot be read per corner");
        visitValueType(base.get_value_type(), [&](auto tag) {
            using T = decltype(tag);
            std::span<const T> rows;
            if (m_element == AttributeElement::Indexed) {
                const auto& indexed = mesh.get_indexed_attribute<T>(id);
                rows = indexed.values().get_all();
                m_indices = indexed.indices().get_all();
            } else {
                rows = mesh.get_attribute<T>(id).get_all();
            }
            m_values.assign(rows.begin(), rows.end());
        });
    }

    /// Channel `channel` of corner c, which belongs to facet f.
    double get(uint32_t c, uint32_t f, size_t channel) const
    {
        if (channel >= m_channels)
            return 0.0;
        size_t row = c;
        if (m_element == AttributeElement::Indexed)
            row = m_indices[c];
        else if (m_element == AttributeElement::Vertex)
            row = m_mesh.get_corner_vertex(c);
        else if (m_element == AttributeElement::Facet)
            row = f;
        return m_values[row * m_channels + channel];
    }
    Vec3 get3(uint32_t c, uint32_t f) const { return Vec3(get(c, f, 0), get(c, f, 1), get(c, f, 2)); }

private:
    const SurfaceMesh32f& m_mesh;
    AttributeElement m_element;
    size_t m_channels;
    std::vector<double> m_values;
    std::span<const uint32_t> m_indices;
};

} // namespace Ptv::MeshProc::Geometry
