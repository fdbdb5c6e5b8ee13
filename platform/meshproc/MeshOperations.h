#pragma once

// The operations on surface meshes that mesh preparation needs: changing
// an attribute's element in place, welding indexed values, triangulation,
// corner normals, tangent frames and index-buffer unification.

#include "platform/meshproc/SurfaceMesh.h"

#include <optional>
#include <span>
#include <string>

namespace Ptv::MeshProc {

/// Turns a vertex, facet or corner attribute into an indexed one under
/// the same name and id (values are the old rows, each corner indexes the
/// row of its vertex, facet or itself). Only `AttributeElement::Indexed`
/// is supported as target; an indexed attribute is left as it is.
void map_attribute_in_place(SurfaceMesh32f& mesh, std::string_view name, AttributeElement element);

struct WeldOptions
{
    /// Tolerances; unset means exact comparison, the only mode supported.
    std::optional<double> epsilon_rel;
    std::optional<double> epsilon_abs;
};

/// Merges the exactly equal value rows of an indexed attribute and drops
/// rows no corner uses; indices are renumbered in order of first use.
void weld_indexed_attribute(SurfaceMesh32f& mesh, AttributeId id, const WeldOptions& options = {});

struct TriangulationOptions
{
    enum class Scheme : int { Earcut = 0 };
    Scheme scheme = Scheme::Earcut;
};

/// Splits every facet of more than three corners into triangles by ear
/// clipping in the plane of the facet's Newell normal. Child triangles copy
/// their facet's facet attributes; corner and indexed attributes follow the
/// corners. Facets of one or two corners are dropped.
void triangulate_polygonal_facets(SurfaceMesh32f& mesh, const TriangulationOptions& options = {});

enum class NormalWeightingType : int { Uniform = 0, CornerTriangleArea = 1, Angle = 2 };

struct NormalOptions
{
    std::string output_attribute_name = "@normal";
    NormalWeightingType weight_type = NormalWeightingType::Angle;
    std::string facet_normal_attribute_name = "@facet_normal";
    bool recompute_facet_normals = false;
    bool keep_facet_normals = false;
};

/// Indexed corner normals: each corner gets the weighted average of the
/// normals of the facets around its vertex whose normal is within
/// `featureAngle` (radians) of its own facet's; corners at cone vertices
/// keep their facet normal. The output replaces an attribute of its name
/// (keeping its id)
/// and is welded. Returns its id.
AttributeId compute_normal(SurfaceMesh32f& mesh, float featureAngle, std::span<const uint32_t> coneVertices = {},
                           const NormalOptions& options = {});

struct TangentBitangentOptions
{
    std::string tangent_attribute_name = "@tangent";
    std::string bitangent_attribute_name = "@bitangent";
    /// Empty: the first indexed UV attribute.
    std::string uv_attribute_name;
    /// Empty: the first indexed normal attribute.
    std::string normal_attribute_name;
    /// Corner or Indexed.
    AttributeElement output_element_type = AttributeElement::Indexed;
    /// Adds a fourth channel holding the handedness (+1 or -1).
    bool pad_with_sign = false;
    bool orthogonalize_bitangent = false;
    /// Takes an existing tangent attribute of the tangent name as it is.
    bool keep_existing_tangent = false;
};

struct TangentBitangentResult
{
    AttributeId tangent_id = invalid_attribute_id;
    AttributeId bitangent_id = invalid_attribute_id;
};

/// Per-corner tangents and bitangents of a triangle mesh from its UVs and
/// positions, made orthogonal to the corner normal (the bitangent also to
/// the tangent when asked). Outputs replace attributes of their names,
/// keeping their ids.
TangentBitangentResult compute_tangent_bitangent(SurfaceMesh32f& mesh, const TangentBitangentOptions& options = {});

/// A new mesh whose vertices are the distinct combinations of an old vertex
/// and the value indices of the kept indexed attributes at its corners;
/// kept indexed attributes become vertex attributes, other indexed
/// attributes are dropped, vertex, facet, corner and value attributes are
/// carried.
SurfaceMesh32f unify_index_buffer(const SurfaceMesh32f& mesh, std::span<const AttributeId> keep = {});

} // namespace Ptv::MeshProc
