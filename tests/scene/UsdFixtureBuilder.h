// Builds the USD fixtures of the scene tests in code: stages, meshes,
// subsets, materials, bindings and arcs.
#pragma once

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/VtArray.h"

#include <string>
#include <vector>

namespace UsdFixture {

using namespace Ptv::Usd;

/// A new in-memory stage.
UsdStageRefPtr stage();

/// A mesh of the given points and topology at the path.
UsdGeomMesh mesh(const UsdStageRefPtr& stage, const std::string& path, const std::vector<GfVec3f>& points,
                 const std::vector<int>& counts, const std::vector<int>& indices);

/// A row of `quads` unit quads along x (quad i spans x = i .. i + 1, y = 0 .. 1).
UsdGeomMesh quadRow(const UsdStageRefPtr& stage, const std::string& path, int quads);

/// Adds the texCoord2f[] primvar of vertex interpolation: each point's
/// (x, y) times the scale, plus the offset.
void vertexUVs(const UsdGeomMesh& mesh, const std::string& name = "st", float scale = 1.0f,
               const GfVec2f& offset = GfVec2f(0.0f, 0.0f));

/// A face subset of the mesh, of the family when one is given.
UsdGeomSubset subset(const UsdGeomMesh& mesh, const std::string& name, const std::vector<int>& faces,
                     const std::string& family = std::string());

/// A material at the path.
UsdShadeMaterial material(const UsdStageRefPtr& stage, const std::string& path);

/// A stage whose default prim is the Xform "/<root>", holding the mesh
/// "/<root>/<mesh>" bound to the material "/<root>/Looks/<material>" when a
/// material is named.
UsdStageRefPtr stageWithBoundMesh(const std::string& root, const std::string& material,
                                  const std::string& mesh = "Geo/Mesh");

/// Binds the material to the prim with the strength (fallback when empty).
void bind(const UsdPrim& prim, const UsdShadeMaterial& material, const std::string& strength = std::string());

/// Adds a reference from the prim to the stage's root layer (its default
/// prim when `primPath` is empty).
void reference(const UsdPrim& prim, const UsdStageRefPtr& source, const std::string& primPath = std::string());

/// The path of a text.
SdfPath path(const std::string& text);

/// Path texts of prims, in order.
std::vector<std::string> pathsOf(const std::vector<UsdPrim>& prims);

} // namespace UsdFixture
