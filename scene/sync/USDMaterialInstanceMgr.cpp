#include "scene/sync/USDMaterialInstanceMgr.h"

#include "scene/sync/USDPrimPathNames.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usd/USDMaterialShaderInput.h"
#include "scene/usdtools/PrimTests.h"

#include "core/LifeGuard.h"

#include "platform/usd/UsdGeomScope.h"

#include <vector>

namespace Ptv::SceneGraph {

namespace {

const TfToken& materialScopeName()
{
    static const TfToken name("material");
    return name;
}

template <typename Map>
void prepareInstanceMgrMap(Map& map)
{
    map.max_load_factor(1.0f);
    map.rehash(8);
}

} // namespace

USDMaterialInstanceMgr::USDMaterialInstanceMgr(TfRefPtr<UsdStage> stage)
    : m_stage(std::move(stage))
    , m_names(std::make_unique<USDPrimPathNames>(TfWeakPtr<UsdStage>(m_stage.get()),
                                                 USDPrimPathNames::PredefinedPrims::Taken))
{
    prepareInstanceMgrMap(m_instances);
    prepareInstanceMgrMap(m_materialPaths);
    prepareInstanceMgrMap(m_idsByMaterialPath);
}

USDMaterialInstanceMgr::~USDMaterialInstanceMgr() = default;

std::optional<SdfPath> USDMaterialInstanceMgr::getMaterialScopePath() const
{
    const UsdPrim defaultPrim = m_stage->GetDefaultPrim();
    if (!defaultPrim.IsValid())
        return std::nullopt;
    return defaultPrim.GetPath().AppendChild(materialScopeName());
}

std::optional<SdfPath> USDMaterialInstanceMgr::getOrCreateMaterialScope()
{
    const std::optional<SdfPath> scopePath = getMaterialScopePath();
    if (!scopePath)
        return std::nullopt;
    if (m_stage->GetPrimAtPath(*scopePath).IsValid()) {
        if (UsdGeomScope::Get(m_stage, *scopePath))
            return scopePath;
        return std::nullopt;
    }
    if (UsdGeomScope::Define(m_stage, *scopePath))
        return scopePath;
    return std::nullopt;
}

bool USDMaterialInstanceMgr::removeMaterialScopeIfEmpty()
{
    const std::optional<SdfPath> scopePath = getMaterialScopePath();
    if (!scopePath)
        return false;
    const UsdPrim scope = m_stage->GetPrimAtPath(*scopePath);
    if (!scope.IsValid() || USDTools::hasValidChildren(scope))
        return false;
    return m_stage->RemovePrim(*scopePath);
}

std::optional<SdfPath> USDMaterialInstanceMgr::findMaterialPath(const std::string& id) const
{
    const auto found = m_materialPaths.find(id);
    return found == m_materialPaths.end() ? std::nullopt : std::optional<SdfPath>(found->second);
}

void USDMaterialInstanceMgr::addUSDMaterialInstance(std::string id, USDMaterialInstance instance)
{
    // The stage is held, and the manager's tables read again, after each
    // edit: its notices may reach listeners that end the manager or edit
    // the same ID.
    const TfRefPtr<UsdStage> stage = m_stage;
    const Ptv::Core::LifeGuard alive(m_life);
    const std::optional<SdfPath> scope = getOrCreateMaterialScope();
    if (!scope || !alive)
        return;
    // The ID's own prim is replaced in place. A new ID takes a free name: not
    // the prim of another live ID (even where both names give the same prim
    // name), nor a prim this manager did not make, whatever its custom data
    // says (the predefined flag can come from a file).
    const std::optional<SdfPath> own = findMaterialPath(id);
    const SdfPath materialPath = own ? *own : m_names->claim(*scope, id.empty() ? std::string("default") : id);
    const UsdShadeMaterial material = createUSDShadeMaterialAt(stage, materialPath, instance, true);
    if (!alive)
        return;
    if (findMaterialPath(id) != own) {
        // A listener added or removed the ID meanwhile: what it did stands,
        // and a material made here for a new ID goes again.
        if (!own) {
            if (!m_idsByMaterialPath.contains(materialPath) && stage->GetPrimAtPath(materialPath).IsValid())
                stage->RemovePrim(materialPath);
            if (alive)
                m_names->release(materialPath);
        }
        return;
    }
    if (material) {
        if (own)
            m_idsByMaterialPath.erase(*own);
        m_materialPaths[id] = material.GetPath();
        m_idsByMaterialPath[material.GetPath()] = id;
    } else if (!own) {
        m_names->release(materialPath);
    }
    m_instances.insert_or_assign(std::move(id), std::move(instance));
}

bool USDMaterialInstanceMgr::removeUSDMaterialInstance(const std::string& id)
{
    const std::optional<SdfPath> path = findMaterialPath(id);
    if (!path)
        return false;
    const TfRefPtr<UsdStage> stage = m_stage;
    const Ptv::Core::LifeGuard alive(m_life);
    if (stage->GetPrimAtPath(*path).IsValid() && !stage->RemovePrim(*path))
        return false;
    // A listener of the removal may have ended the manager, or taken the ID
    // out (or given it another material) itself.
    if (!alive || findMaterialPath(id) != path)
        return false;
    m_idsByMaterialPath.erase(*path);
    m_names->release(*path);
    m_materialPaths.erase(id);
    if (m_instances.erase(id) == 0)
        return false;
    removeMaterialScopeIfEmpty();
    return true;
}

bool USDMaterialInstanceMgr::setUSDMaterialInstanceInputValue(const std::string& id, const std::string& inputName,
                                                              const ShaderInputValue& value)
{
    if (!m_instances.contains(id))
        return false;
    const std::optional<UsdShadeMaterial> material = findUSDShadeMaterial(id);
    if (!material)
        return false;
    const std::optional<UsdShadeShader> shader = findUSDSurfaceShader(*material);
    if (!shader)
        return false;
    USDTextureFileInputs textureFiles(16);
    return setUSDMaterialShaderInputValue(*material, *shader, inputName, value, textureFiles);
}

bool USDMaterialInstanceMgr::hasUSDMaterialInstance(const std::string& id) const
{
    return m_instances.contains(id);
}

void USDMaterialInstanceMgr::forAllUSDMaterialInstances(
    const std::function<bool(const std::string&, USDMaterialInstance&)>& function)
{
    // The ids of this moment: the function may add and remove instances.
    // One removed before its turn is passed over; one added is not visited.
    std::vector<std::string> ids;
    ids.reserve(m_instances.size());
    for (const auto& [id, instance] : m_instances)
        ids.push_back(id);
    for (const std::string& id : ids) {
        const auto found = m_instances.find(id);
        if (found != m_instances.end() && !function(found->first, found->second))
            return;
    }
}

std::optional<std::string> USDMaterialInstanceMgr::findMaterialIDForUSDShadeMaterialPath(const SdfPath& path) const
{
    const auto found = m_idsByMaterialPath.find(path);
    if (found == m_idsByMaterialPath.end())
        return std::nullopt;
    return found->second;
}

const SdfPath& USDMaterialInstanceMgr::getUSDShadeMaterialPath(const std::string& id) const
{
    static const SdfPath empty;
    const auto found = m_materialPaths.find(id);
    return found == m_materialPaths.end() ? empty : found->second;
}

std::optional<UsdShadeMaterial> USDMaterialInstanceMgr::findUSDShadeMaterial(const std::string& id) const
{
    const SdfPath& path = getUSDShadeMaterialPath(id);
    if (path.IsEmpty())
        return std::nullopt;
    const UsdPrim prim = m_stage->GetPrimAtPath(path);
    if (!prim.IsValid() || !prim.IsA<UsdShadeMaterial>())
        return std::nullopt;
    return UsdShadeMaterial(prim);
}

} // namespace Ptv::SceneGraph
