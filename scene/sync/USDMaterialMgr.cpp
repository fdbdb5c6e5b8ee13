/*
 * Maps mesh prims to material IDs and IDs to one shared record, and keeps tag colours and asset
 * paths beside them. Construction walks the stage and registers what each mesh binds; more prims
 * can be added later. Lookups by prim go through the ID to the record, so prims with the same ID
 * share one definition and its colour. Colours live in that definition where there is one, and in
 * a separate table otherwise. Asset paths are independent of the materials, and a change to them
 * is announced through `assetPathChanged`.
 */
#include "scene/sync/USDMaterialMgr.h"

#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/usd/NoAttributeValueException.h"

#include "platform/usd/UsdGeomMesh.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

// Only all four components at zero mean "no colour": opaque black (0, 0, 0, 1) counts as set.
bool isUndefinedTagColor(const MaterialColor& color)
{
    return color.r == 0.0f && color.g == 0.0f && color.b == 0.0f && color.a == 0.0f;
}

Module::ColorRGBA toColorRGBA(const MaterialColor& color)
{
    return Module::ColorRGBA(color.r, color.g, color.b, color.a);
}

MaterialColor toMaterialColor(const Module::ColorRGBA& color)
{
    return MaterialColor{color.r, color.g, color.b, color.a};
}

template <typename Map>
void prepareMaterialMgrMap(Map& map)
{
    map.max_load_factor(1.0f);
    map.rehash(8);
}

} // namespace

// The tables are filled together by `registerEntry`: each prim path it adds leads to an ID that
// has a record, and the same path is listed under that ID.
class USDMaterialMgr::Impl
{
public:
    Impl()
    {
        prepareMaterialMgrMap(assetPaths);
        prepareMaterialMgrMap(materialIDByPrimPath);
        prepareMaterialMgrMap(primPathsByMaterialID);
        prepareMaterialMgrMap(materialRecords);
        prepareMaterialMgrMap(tagColors);
    }

    void addPrimMaterials(const UsdPrim& prim)
    {
        USDMeshMaterialInfo info;
        try {
            info = SceneGraph::collectUSDMeshMaterialInfo(prim, VtArray<int>(), &bindingsCache, &collectionQueryCache);
        } catch (const NoAttributeValueException&) {
            // A bound subset whose indices hold no int array (a file may
            // author another type): the mesh registers no material, the
            // other meshes of the stage do.
            return;
        }
        for (const USDPrimMaterial& entry : info.primMaterials) {
            // The first registration of a prim stays. Adding a prim again therefore neither moves
            // it to another ID nor lists its path twice.
            if (!materialIDByPrimPath.contains(entry.primPath))
                registerEntry(entry.primPath, entry.material);
        }
    }

    void registerEntry(const SdfPath& primPath, const USDMaterialDescription& description)
    {
        const std::string& materialID = description.name;
        materialIDByPrimPath[primPath] = materialID;
        primPathsByMaterialID[materialID].push_back(primPath);
        // A known ID gains only the prim path. Its definition, a colour set since and the palette
        // position stay as they are, and the first description is the one kept.
        if (materialRecords.contains(materialID))
            return;
        std::shared_ptr<UserMaterialDefinition> definition = UserMaterialDefinition::create(description);
        // The palette advances only for materials without a colour of their own. If the first and
        // third new materials lack one, they get entries 0 and 1, red and green.
        if (isUndefinedTagColor(definition->getColor()))
            definition->setColor(toMaterialColor(getPaletteColor(paletteIndex++)));
        MaterialRecord record{definition, definition->getId(), description};
        materialRecords[materialID] = std::move(record);
    }

    std::shared_ptr<MaterialDefinition> definitionOfPrim(const SdfPath& primPath) const
    {
        const auto id = materialIDByPrimPath.find(primPath);
        if (id == materialIDByPrimPath.end())
            return nullptr;
        const auto record = materialRecords.find(id->second);
        return record == materialRecords.end() ? nullptr : record->second.definition;
    }

    std::unordered_map<std::string, SdfAssetPath> assetPaths;
    std::unordered_map<SdfPath, std::string, SdfPath::Hash> materialIDByPrimPath;
    /// The prims of each ID in the order they were registered.
    std::unordered_map<std::string, std::vector<SdfPath>> primPathsByMaterialID;
    std::unordered_map<std::string, MaterialRecord> materialRecords;
    // Colours set for IDs or prims that had no definition at that moment; prims without one share
    // the single entry under the empty string.
    std::unordered_map<std::string, Module::ColorRGBA> tagColors;
    UsdShadeMaterialBindingAPI::BindingsCache bindingsCache;
    UsdShadeMaterialBindingAPI::CollectionQueryCache collectionQueryCache;
    std::uint64_t paletteIndex = 0;
    // Returned by reference for unknown IDs, so it lives as long as the manager's tables.
    const MaterialRecord emptyRecord;
};

USDMaterialMgr::USDMaterialMgr(const TfRefPtr<UsdStage>& stage)
    : m_impl(std::make_unique<Impl>())
{
    // TraverseAll also reaches inactive, undefined and abstract prims, which the default traversal
    // leaves out.
    for (const UsdPrim& prim : stage->TraverseAll()) {
        if (prim.IsA<UsdGeomMesh>())
            m_impl->addPrimMaterials(prim);
    }
}

USDMaterialMgr::~USDMaterialMgr() = default;

void USDMaterialMgr::addUSDPrimMaterials(const UsdPrim& prim)
{
    m_impl->addPrimMaterials(prim);
}

// Collects afresh through the shared caches and registers nothing: the ID and prim tables stay as
// they were.
USDMeshMaterialInfo USDMaterialMgr::collectUSDMeshMaterialInfo(const UsdPrim& prim)
{
    return SceneGraph::collectUSDMeshMaterialInfo(prim, VtArray<int>(), &m_impl->bindingsCache,
                                                  &m_impl->collectionQueryCache);
}

std::optional<std::string> USDMaterialMgr::getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const
{
    const auto found = m_impl->materialIDByPrimPath.find(primPath);
    if (found == m_impl->materialIDByPrimPath.end())
        return std::nullopt;
    return found->second;
}

std::shared_ptr<MaterialDefinition> USDMaterialMgr::getMaterialDefinition(const SdfPath& primPath) const
{
    return m_impl->definitionOfPrim(primPath);
}

std::shared_ptr<MaterialDefinition> USDMaterialMgr::getMaterialDefinitionForMaterialID(
    const std::string& materialID) const
{
    return findMaterialRecord(materialID).definition;
}

// Never fails: an unknown ID gives the empty record, which callers recognise by its null
// definition.
const USDMaterialMgr::MaterialRecord& USDMaterialMgr::findMaterialRecord(const std::string& materialID) const
{
    const auto found = m_impl->materialRecords.find(materialID);
    return found == m_impl->materialRecords.end() ? m_impl->emptyRecord : found->second;
}

const USDMaterialDescription& USDMaterialMgr::getMaterialInfo(const std::string& materialID) const
{
    return findMaterialRecord(materialID).info;
}

// The definition's colour comes first. A prim without a definition, or whose definition has no
// colour, falls back to the shared entry, and to nothing when that was never set.
std::optional<Module::ColorRGBA> USDMaterialMgr::getMaterialTagColor(const SdfPath& primPath) const
{
    const std::shared_ptr<MaterialDefinition> definition = m_impl->definitionOfPrim(primPath);
    // A NaN component counts as set.
    if (definition && !isUndefinedTagColor(definition->getColor()))
        return toColorRGBA(definition->getColor());
    const auto shared = m_impl->tagColors.find(std::string());
    if (shared == m_impl->tagColors.end())
        return std::nullopt;
    return shared->second;
}

// False means only that the function stopped the walk; an ID without prims answers true. Prims
// come in registration order.
bool USDMaterialMgr::forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                                 const std::function<bool(const SdfPath&)>& function) const
{
    const auto found = m_impl->primPathsByMaterialID.find(materialID);
    if (found == m_impl->primPathsByMaterialID.end())
        return true;
    // A copy: the function may change what the manager holds.
    const std::vector<SdfPath> primPaths = found->second;
    for (const SdfPath& primPath : primPaths) {
        if (!function(primPath))
            return false;
    }
    return true;
}

void USDMaterialMgr::collectMaterialIDs(std::unordered_set<std::string>& materialIDs) const
{
    for (const auto& [id, record] : m_impl->materialRecords)
        materialIDs.insert(id);
}

// Reports the separately stored colours first, then those held by definitions. The shared colour,
// when set, appears under the empty string.
void USDMaterialMgr::forAllMaterialTagColors(
    const std::function<bool(const std::string&, const Module::ColorRGBA&)>& function) const
{
    // The colours of this moment: the function may set colours.
    std::vector<std::pair<std::string, Module::ColorRGBA>> colors(m_impl->tagColors.begin(), m_impl->tagColors.end());
    for (const auto& [id, record] : m_impl->materialRecords) {
        if (record.definition && !isUndefinedTagColor(record.definition->getColor()))
            colors.emplace_back(id, toColorRGBA(record.definition->getColor()));
    }
    for (const auto& [id, color] : colors) {
        if (!function(id, color))
            return;
    }
}

void USDMaterialMgr::setMaterialTagColor(const std::string& materialID, const Module::ColorRGBA& color)
{
    // With a definition the colour shows at once on every prim of the ID; without one it is kept
    // by ID.
    if (const std::shared_ptr<MaterialDefinition>& definition = findMaterialRecord(materialID).definition)
        definition->setColor(toMaterialColor(color));
    else
        m_impl->tagColors[materialID] = color;
}

// Colouring one prim recolours all prims of its material, since they share the definition. For a
// prim without a definition it replaces the colour that all such prims share.
void USDMaterialMgr::setMaterialTagColor(const SdfPath& primPath, const Module::ColorRGBA& color)
{
    if (const std::shared_ptr<MaterialDefinition> definition = m_impl->definitionOfPrim(primPath))
        definition->setColor(toMaterialColor(color));
    else
        m_impl->tagColors[std::string()] = color;
}

void USDMaterialMgr::setAssetPath(const std::string& id, const SdfAssetPath& assetPath)
{
    const auto [entry, inserted] = m_impl->assetPaths.try_emplace(id, assetPath);
    if (!inserted) {
        // Both the authored and the resolved path must match for the call to be a no-op: the same
        // authored path resolving to another file still counts as a change.
        if (entry->second.GetAssetPath() == assetPath.GetAssetPath()
            && entry->second.GetResolvedPath() == assetPath.GetResolvedPath())
            return;
        entry->second = assetPath;
    }
    // Runs after the table is updated, so a `getAssetPath` made from here already sees the new
    // path.
    assetPathChanged(id);
}

bool USDMaterialMgr::removeAssetPath(const std::string& id)
{
    if (m_impl->assetPaths.erase(id) == 0)
        return false;
    // Announced only when an entry was really removed, and after it is gone.
    assetPathChanged(id);
    return true;
}

const SdfAssetPath& USDMaterialMgr::getAssetPath(const std::string& id) const
{
    static const SdfAssetPath empty;
    const auto found = m_impl->assetPaths.find(id);
    return found == m_impl->assetPaths.end() ? empty : found->second;
}

const Module::ColorRGBA& USDMaterialMgr::getPaletteColor(std::uint64_t index)
{
    static const std::array<Module::ColorRGBA, 8> palette{
        Module::ColorRGBA(1, 0, 0, 1), Module::ColorRGBA(0, 1, 0, 1), Module::ColorRGBA(0, 0, 1, 1),
        Module::ColorRGBA(1, 1, 0, 1), Module::ColorRGBA(1, 0, 1, 1), Module::ColorRGBA(0, 1, 1, 1),
        Module::ColorRGBA(0, 0, 0, 1), Module::ColorRGBA(1, 1, 1, 1)};
    // The index wraps, so any value is valid: 8 gives red again and 10 gives blue.
    return palette[index % palette.size()];
}

} // namespace Ptv::SceneGraph
