#pragma once

// Conversion between USD meshes and surface meshes.

#include "platform/meshproc/SurfaceMesh.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdTimeCode.h"

namespace Ptv::MeshProc::usd {

/// The mesh's points and faces, its "normals" and every primvar with a
/// value as attributes named as in USD ("normals", "primvars:st"):
/// interpolation vertex and varying give vertex attributes, uniform facet
/// attributes, faceVarying corner attributes or, with indices, indexed
/// ones; constant primvars and non-numeric values are skipped. The usage
/// follows the value type's role (normal, texture coordinate, colour;
/// scalar for one channel, vector otherwise). A mesh without face vertex
/// counts gives a mesh without facets. Throws `Error` on malformed data
/// (negative counts, indices out of range, value counts that do not match
/// their elements).
SurfaceMesh32f usd_to_lagrange(const Ptv::Usd::UsdGeomMesh& source,
                               Ptv::Usd::UsdTimeCode time = Ptv::Usd::UsdTimeCode::Default());

/// Writes points, faces and attributes into the mesh: an indexed attribute
/// becomes an indexed faceVarying primvar, "normals" the normals attribute
/// (or "primvars:normals" when indexed), "primvars:<name>" and other valid
/// names primvars; attributes whose names are not valid primvar names or
/// whose values have no USD type are skipped. Everything is converted
/// before the first write; false when the mesh cannot be written (not of
/// dimension 3, invalid target) or a write fails.
bool lagrange_to_usd(const SurfaceMesh32f& mesh, Ptv::Usd::UsdGeomMesh& target,
                     Ptv::Usd::UsdTimeCode time = Ptv::Usd::UsdTimeCode::Default());

} // namespace Ptv::MeshProc::usd
