#pragma once

#include "scene/sync/USDMaterialInstance.h"
#include "scene/usdtools/USDNamespace.h"

#include "core/LifeMark.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Ptv::SceneGraph {

class USDPrimPathNames;

/// The materials a scene authors itself, by ID, each kept as one material
/// prim under the scope "material" of the stage's default prim. The scope
/// exists while something lives under it. Every live ID has a prim of its
/// own: an ID added again replaces its material in place, IDs whose names
/// map to the same prim name get distinct prims, and a new ID never
/// replaces a prim the manager did not make.
class USDMaterialInstanceMgr
{
public:
    explicit USDMaterialInstanceMgr(TfRefPtr<UsdStage> stage);
    ~USDMaterialInstanceMgr();
    USDMaterialInstanceMgr(const USDMaterialInstanceMgr&) = delete;
    USDMaterialInstanceMgr& operator=(const USDMaterialInstanceMgr&) = delete;

    /// Creates the instance's material and stores the instance (also when
    /// the material could not be made); nothing without a scope. The
    /// stage's notices may reach listeners that add or remove the same ID:
    /// the manager then keeps what they did and takes back a material it
    /// made for a new ID.
    void addUSDMaterialInstance(std::string id, USDMaterialInstance instance);
    /// Removes the ID's material prim and the instance, and the scope when
    /// it is left empty; false for an unknown ID or a failed removal (or
    /// when a listener of the removal's notices took the ID out first).
    bool removeUSDMaterialInstance(const std::string& id);
    /// Writes the value onto the ID's material (the stored instance stays
    /// as it was); false without instance, material or surface shader.
    bool setUSDMaterialInstanceInputValue(const std::string& id, const std::string& inputName,
                                          const ShaderInputValue& value);
    bool hasUSDMaterialInstance(const std::string& id) const;
    void forAllUSDMaterialInstances(const std::function<bool(const std::string&, USDMaterialInstance&)>& function);
    std::optional<std::string> findMaterialIDForUSDShadeMaterialPath(const SdfPath& path) const;
    /// The stored path, or an empty one.
    const SdfPath& getUSDShadeMaterialPath(const std::string& id) const;
    std::optional<UsdShadeMaterial> findUSDShadeMaterial(const std::string& id) const;

private:
    /// The stored path of the ID; none for an unknown ID.
    std::optional<SdfPath> findMaterialPath(const std::string& id) const;
    std::optional<SdfPath> getMaterialScopePath() const;
    std::optional<SdfPath> getOrCreateMaterialScope();
    bool removeMaterialScopeIfEmpty();

    TfRefPtr<UsdStage> m_stage;
    /// The material paths of the live IDs, claimed: every prim counts as
    /// taken (the manager's own are marked predefined), so that the next
    /// free number of a name is kept however many IDs share it.
    std::unique_ptr<USDPrimPathNames> m_names;
    std::unordered_map<std::string, USDMaterialInstance> m_instances;
    std::unordered_map<std::string, SdfPath> m_materialPaths;
    /// The reverse of `m_materialPaths`.
    std::unordered_map<SdfPath, std::string, SdfPath::Hash> m_idsByMaterialPath;
    /// Tells an edit of the stage whether a listener of its notices ended
    /// the manager.
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::SceneGraph
