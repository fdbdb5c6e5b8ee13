#pragma once

// Geometry helpers shared by the mesh operations (not part of the
// interface): positions and attribute rows as Eigen vectors.

#include "platform/meshproc/SurfaceMesh.h"

#include <Eigen/Core>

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

/// The rows of an attribute at every corner as doubles (`channels` per
/// corner, missing channels as 0): corner, indexed, vertex and facet
/// attributes are read through their element.
inline std::vector<double> cornerRows(const SurfaceMesh32f& mesh, AttributeId id, size_t channels)
{
    const AttributeBase& base = mesh.get_attribute_base(id);
    const size_t corners = mesh.get_num_corners();
    std::vector<double> rows(corners * channels, 0.0);
    visitValueType(base.get_value_type(), [&](auto tag) {
        using T = decltype(tag);
        for (size_t c = 0; c < corners; ++c) {
            std::span<const T> row;
            switch (base.get_element_type()) {
            case AttributeElement::Indexed:
                row = mesh.get_indexed_attribute<T>(id).get_corner_row(c);
                break;
            case AttributeElement::Corner:
                row = mesh.get_attribute<T>(id).get_row(c);
                break;
            case AttributeElement::Vertex:
                row = mesh.get_attribute<T>(id).get_row(mesh.get_corner_vertex(uint32_t(c)));
                break;
            case AttributeElement::Facet:
                row = mesh.get_attribute<T>(id).get_row(mesh.get_corner_facet(uint32_t(c)));
                break;
            default:
                throw Error("attribute cannot be read per corner");
            }
            for (size_t i = 0; i < channels && i < row.size(); ++i)
                rows[c * channels + i] = double(row[i]);
        }
    });
    return rows;
}

} // namespace Ptv::MeshProc::Geometry
