#pragma once

// Binding a material to a prim of a scene's override stage and preparing
// the mesh behind the prim for rendering, and the face indices of the
// material-bind subsets of a mesh.

#include "scene/SceneGraph/TimeInfo.h"
#include "scene/sync/USDRootPrimNames.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"
#include "platform/usd/VtArray.h"

#include <QSharedPointer>

#include <memory>
#include <optional>
#include <vector>

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {

class Scene;
class UserMaterialDefinition;

/// Overrides the prim standing for the source prim below the target root
/// on the override stage, binds the material to it (default strength, all
/// purposes) and prepares the mesh behind the source prim into the
/// destination stage. Answers the override prim.
UsdPrim bindUSDMaterialAndProcessMesh(const SdfPath& sourcePrimPath, const TfRefPtr<UsdStage>& overrideStage,
                                      const SdfPath& targetRootPath, const UsdShadeMaterial& material,
                                      const TfRefPtr<UsdStage>& sourceStage,
                                      const TfRefPtr<UsdStage>& destinationStage, bool forceTangents,
                                      const std::optional<TimeInfo>& timeInfo,
                                      const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);

/// Prepares the source mesh into the destination mesh, or, for a geometry
/// subset, the parent mesh into the destination's parent mesh; other prims
/// are ignored. The material-bind subsets go along with their faces, and
/// the mesh is prepared once, at the start frame of the time information
/// when it has a valid range.
void processUSDPrimMesh(const UsdPrim& source, const UsdPrim& destination, const TfRefPtr<UsdStage>& destinationStage,
                        const SdfPath& targetRootPath, bool forceTangents, const std::optional<TimeInfo>& timeInfo,
                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);

/// What `forAllUSDMaterialBindSubsets` hands the faces to.
class USDMaterialBindSubsetVisitor
{
public:
    virtual ~USDMaterialBindSubsetVisitor() = default;
    /// A mesh without material-bind subsets, with no face indices.
    virtual void visitMesh(const UsdGeomMesh& mesh, const VtArray<int>& faceIndices) = 0;
    virtual void visitSubset(const UsdGeomSubset& subset, const VtArray<int>& faceIndices) = 0;
};

/// The whole mesh once when it has no material-bind subset, else every
/// material-bind subset with its indices. Throws
/// `Ptv::USDTools::NoAttributeValueException` when the mesh's face vertex
/// counts or a subset's indices hold no value.
void forAllUSDMaterialBindSubsets(const UsdGeomMesh& mesh, UsdTimeCode time, USDMaterialBindSubsetVisitor& visitor);

/// A mesh or material-bind subset bound to a user material, with its faces
/// (none for a whole mesh).
struct USDMaterialFaces
{
    SdfPath path;
    std::shared_ptr<UserMaterialDefinition> material;
    VtArray<int> faceIndices;
    /// Whether the entry stands for the whole mesh rather than a subset
    /// (a subset may list no face at all).
    bool wholeMesh = false;
};

/// The faces of the mesh and of its material-bind subsets that the scene
/// binds to user materials, in visit order. Throws like
/// `forAllUSDMaterialBindSubsets`.
std::vector<USDMaterialFaces> collectUSDMaterialBindSubsetFaces(const UsdGeomMesh& mesh, const Scene& scene,
                                                                UsdTimeCode time);

/// Takes the source stage's reference under the path of the target stage
/// away again: forwards the three unchanged to `removeReferenceUSDStage`
/// and answers its result. This is how the scene graph detaches a child
/// scene's stage from its assembly stage.
bool removeUSDStageReference(const TfRefPtr<UsdStage>& target, const SdfPath& path, const TfRefPtr<UsdStage>& source);
/// The same for a source referenced with the root prim names: forwards the
/// four to `removeReferenceUSDStage`.
bool removeUSDStageReference(const TfRefPtr<UsdStage>& target, const SdfPath& path, const TfRefPtr<UsdStage>& source,
                             const USDRootPrimNames& names);

} // namespace Ptv::SceneGraph
