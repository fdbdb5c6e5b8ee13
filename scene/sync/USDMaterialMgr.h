#pragma once

#include "scene/usd/USDMeshMaterialInfo.h"
#include "scene/usdtools/USDNamespace.h"

#include "module/ColorRGBA.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdStage.h"

#include "core/LazySignal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace Ptv::SceneGraph {

class MaterialDefinition;

/// A scene's registry of what its USD stage says about materials: the
/// material ID bound to every mesh and material-bind subset, the definition
/// standing for each ID (with a palette colour for materials that bring
/// none) and the tag colours of prims without definition. It also keeps
/// texture asset paths by ID and announces their changes. The material
/// table only grows; binding resolutions are cached across meshes.
class USDMaterialMgr
{
public:
    /// One material ID.
    struct MaterialRecord
    {
        std::shared_ptr<MaterialDefinition> definition;
        /// The ID held by a user definition; empty otherwise.
        std::string userMaterialID;
        USDMaterialDescription info;
    };

    /// Registers the materials of every mesh of the stage.
    explicit USDMaterialMgr(const TfRefPtr<UsdStage>& stage);
    ~USDMaterialMgr();
    USDMaterialMgr(const USDMaterialMgr&) = delete;
    USDMaterialMgr& operator=(const USDMaterialMgr&) = delete;

    /// Carries the ID whose asset path was added, replaced or removed. A
    /// slot may destroy the manager (its scene going): no later slot is
    /// called. A slot's exception reaches the caller of `setAssetPath` or
    /// `removeAssetPath`, the path stored already, and the later slots do
    /// not hear that change.
    Ptv::Core::LazySignal<void(const std::string&)> assetPathChanged;

    /// Registers the materials of the prim and its subsets; paths known
    /// already are left as they are.
    void addUSDPrimMaterials(const UsdPrim& prim);
    /// The prim's material information through this manager's caches.
    USDMeshMaterialInfo collectUSDMeshMaterialInfo(const UsdPrim& prim);

    std::optional<std::string> getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const;
    std::shared_ptr<MaterialDefinition> getMaterialDefinition(const SdfPath& primPath) const;
    std::shared_ptr<MaterialDefinition> getMaterialDefinitionForMaterialID(const std::string& materialID) const;
    /// The record, or an empty one.
    const MaterialRecord& findMaterialRecord(const std::string& materialID) const;
    const USDMaterialDescription& getMaterialInfo(const std::string& materialID) const;
    /// The colour of the prim's definition when it has one set; otherwise
    /// the colour shared by all prims without definition, if set.
    std::optional<Module::ColorRGBA> getMaterialTagColor(const SdfPath& primPath) const;
    /// Every prim bound to the ID until the function answers false.
    bool forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                     const std::function<bool(const SdfPath&)>& function) const;
    void collectMaterialIDs(std::unordered_set<std::string>& materialIDs) const;
    /// The stored tag colours, then the set colours of the definitions.
    void forAllMaterialTagColors(const std::function<bool(const std::string&, const Module::ColorRGBA&)>& function) const;

    /// Into the ID's definition, or stored under the ID when it has none.
    void setMaterialTagColor(const std::string& materialID, const Module::ColorRGBA& color);
    /// Into the prim's definition, or stored as the colour of every prim
    /// without definition.
    void setMaterialTagColor(const SdfPath& primPath, const Module::ColorRGBA& color);

    /// Emits `assetPathChanged` when the path is new or differs.
    void setAssetPath(const std::string& id, const SdfAssetPath& assetPath);
    /// Emits `assetPathChanged` and answers true when there was one.
    bool removeAssetPath(const std::string& id);
    /// The stored path, or an empty one.
    const SdfAssetPath& getAssetPath(const std::string& id) const;

    /// The colours handed to materials without one, in turn.
    static const Module::ColorRGBA& getPaletteColor(std::uint64_t index);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::SceneGraph
