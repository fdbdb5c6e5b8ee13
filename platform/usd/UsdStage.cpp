/*
 * Answers queries from the prim cache and writes edits to the root layer, then turns the changes
 * of the followed layers into batched notices. Opening builds the cache first and registers the
 * stage as its follower last. From then on layerChanged has the cache map a change to stage paths
 * and gathers them in two pending containers, one for resyncs and one for changed fields. Load and
 * Unload add to the first through noteResync. A requested flush ends in flushChanges, which
 * empties both containers and sends the notices.
 */
#include "platform/usd/UsdStage.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdPrimCache.h"


namespace Ptv::Usd {

namespace {

/// Stage metadata fallbacks.
VtValue stageMetadataFallback(const TfToken& key)
{
    static const TfToken metersPerUnit("metersPerUnit");
    static const TfToken upAxis("upAxis");
    // The numeric fallbacks are held as double, which is what makes SetMetadata convert other
    // number types for these keys.
    if (key == metersPerUnit)
        return VtValue(0.01);
    if (key == upAxis)
        return VtValue(TfToken("Y"));
    if (key == SdfFieldKeys->FramesPerSecond || key == SdfFieldKeys->TimeCodesPerSecond)
        return VtValue(24.0);
    if (key == SdfFieldKeys->StartTimeCode || key == SdfFieldKeys->EndTimeCode)
        return VtValue(0.0);
    // An empty value means the key has no fallback: GetMetadata then fails when nothing is
    // authored, and SetMetadata stores a value in the type it came in.
    return VtValue();
}

} // namespace

// The cache is built from the member because the parameter has been moved from by then. This
// relies on m_rootLayer being declared before m_cache.
UsdStage::UsdStage(Token, SdfLayerRefPtr rootLayer)
    : m_rootLayer(std::move(rootLayer))
    , m_cache(std::make_unique<Detail::PrimCache>(m_rootLayer))
{
}

// The cache stops following the layers as it goes.
UsdStage::~UsdStage() = default;

std::shared_ptr<Detail::LayerChangeFollower> UsdStage::follower()
{
    std::shared_ptr<TfRefBase> self = weak_from_this().lock();
    if (!self)
        return nullptr;
    // Shares the stage's reference count while pointing at its follower base, so whoever holds the
    // result keeps the whole stage alive. The base is private, so the cast has to be made inside
    // the class.
    return std::shared_ptr<Detail::LayerChangeFollower>(std::move(self),
                                                        static_cast<Detail::LayerChangeFollower*>(this));
}

UsdStageRefPtr UsdStage::CreateInMemory(InitialLoadSet load)
{
    return CreateInMemory(std::string(), load);
}

UsdStageRefPtr UsdStage::CreateInMemory(const std::string& identifier, InitialLoadSet load)
{
    // The new layer is held by a temporary that lives until this full expression ends, long enough
    // for Open to take its own reference. Keeping just the handle in a local variable would let
    // the layer go first.
    return Open(SdfLayer::CreateAnonymous(identifier.empty() ? std::string("stage") : identifier).get(), load);
}

UsdStageRefPtr UsdStage::Open(const SdfLayerHandle& rootLayer, InitialLoadSet load)
{
    SdfLayerRefPtr layer = rootLayer.Lock();
    // A handle whose layer is gone gives a null stage.
    if (!layer)
        return UsdStageRefPtr();
    UsdStageRefPtr stage = TfCreateRefPtr<UsdStage>(Token{}, layer);
    // Unloads in the cache directly, not through Unload, so a stage opened this way has no resync
    // pending. The follower can't be set in the constructor, as follower() answers null until the
    // reference pointer owns the stage.
    if (load == LoadNone)
        stage->m_cache->unload(SdfPath::AbsoluteRootPath());
    // Follows the layers it uses from now on.
    stage->m_cache->setFollower(stage->follower());
    return stage;
}

SdfLayerHandle UsdStage::GetRootLayer() const
{
    return SdfLayerHandle(m_rootLayer.get());
}

SdfLayerHandleVector UsdStage::GetLayerStack(bool) const
{
    SdfLayerHandleVector layers;
    for (const SdfLayerRefPtr& layer : m_cache->rootStack()->layers)
        layers.emplace_back(layer.get());
    return layers;
}

SdfLayerHandleVector UsdStage::GetUsedLayers(bool) const
{
    return m_cache->usedLayers();
}

const Detail::PrimEntry* UsdStage::findEntry(const SdfPath& path) const
{
    return m_cache->find(path);
}

const Detail::PrimEntry* UsdStage::findChildEntry(const Detail::PrimEntry& parent, const TfToken& name) const
{
    return m_cache->findChild(parent, name);
}

const Detail::OrderedTokenSet& UsdStage::childNames(const Detail::PrimEntry& entry) const
{
    return m_cache->childNames(entry);
}

UsdPrim UsdStage::GetPseudoRoot() const
{
    // The prim takes a non-const stage, so even a const stage hands out prims that can be edited
    // through.
    return UsdPrim(TfWeakPtr<UsdStage>(const_cast<UsdStage*>(this)), SdfPath::AbsoluteRootPath());
}

UsdPrim UsdStage::GetPrimAtPath(const SdfPath& path) const
{
    if (!findEntry(path))
        return UsdPrim();
    return UsdPrim(TfWeakPtr<UsdStage>(const_cast<UsdStage*>(this)), path);
}

UsdObject UsdStage::GetObjectAtPath(const SdfPath& path) const
{
    if (path.IsPropertyPath())
        return GetPropertyAtPath(path);
    return GetPrimAtPath(path);
}

UsdProperty UsdStage::GetPropertyAtPath(const SdfPath& path) const
{
    // For /A.size the prim is /A and the name is size. A plain prim path such as /A gives an empty
    // property even when the prim exists.
    const UsdPrim prim = GetPrimAtPath(path.GetPrimPath());
    return path.IsPropertyPath() && prim ? prim.GetProperty(path.GetNameToken()) : UsdProperty();
}

UsdAttribute UsdStage::GetAttributeAtPath(const SdfPath& path) const
{
    const UsdPrim prim = GetPrimAtPath(path.GetPrimPath());
    return path.IsPropertyPath() && prim ? prim.GetAttribute(path.GetNameToken()) : UsdAttribute();
}

UsdRelationship UsdStage::GetRelationshipAtPath(const SdfPath& path) const
{
    const UsdPrim prim = GetPrimAtPath(path.GetPrimPath());
    return path.IsPropertyPath() && prim ? prim.GetRelationship(path.GetNameToken()) : UsdRelationship();
}

UsdPrim UsdStage::GetDefaultPrim() const
{
    const TfToken name = m_rootLayer->GetDefaultPrim();
    if (name.IsEmpty())
        return UsdPrim();
    // The recorded name is taken as a child of the root: chair means /chair. The answer can be
    // invalid while HasDefaultPrim is true, when no such prim is composed.
    return GetPrimAtPath(SdfPath::AbsoluteRootPath().AppendChild(name));
}

void UsdStage::SetDefaultPrim(const UsdPrim& prim)
{
    // Just the name is recorded, so a nested prim such as /World/Chair could not be found again
    // and is ignored.
    if (prim.GetPath().IsRootPrimPath())
        m_rootLayer->SetDefaultPrim(prim.GetName());
}

bool UsdStage::HasDefaultPrim() const
{
    return m_rootLayer->HasDefaultPrim();
}

void UsdStage::ClearDefaultPrim()
{
    m_rootLayer->ClearDefaultPrim();
}

UsdPrim UsdStage::DefinePrim(const SdfPath& path, const TfToken& typeName)
{
    // Its listeners may let go of the stage while it answers the prim.
    const std::shared_ptr<TfRefBase> self = weak_from_this().lock();
    if (!path.IsAbsolutePath() || !path.IsPrimPath() || path.IsAbsoluteRootPath())
        return UsdPrim();
    // Nothing is authored and no notice goes out when the prim is already defined and no other
    // type is asked for.
    const UsdPrim existing = GetPrimAtPath(path);
    if (existing && existing.IsDefined() && (typeName.IsEmpty() || typeName == existing.GetTypeName()))
        return existing;
    {
        // Groups the records, specifiers and types into one round of notices. It closes before the
        // final lookup, so listeners have already run by then, unless the caller holds an outer
        // block.
        SdfChangeBlock block;
        // A defined prim's ancestors are all defined: with a defined parent
        // (a namespace defined level by level) none needs a look.
        const UsdPrim parent = GetPrimAtPath(path.GetParentPath());
        if (!parent || !parent.IsDefined()) {
            // With /A defined and /A/B just an over, defining /A/B/C skips /A and turns /A/B into
            // a def.
            for (const SdfPath& ancestor : path.GetParentPath().GetPrefixes()) {
                const UsdPrim prim = GetPrimAtPath(ancestor);
                if (prim && prim.IsDefined())
                    continue;
                if (!m_rootLayer->CreatePrimSpec(ancestor, SdfSpecifierDef))
                    return UsdPrim();
                // Set apart from the creation so that a record that was already there as an over
                // becomes a def too.
                m_rootLayer->SetPrimSpecifier(ancestor, SdfSpecifierDef);
            }
        }
        // On failure the ancestors authored above stay as they are.
        if (!m_rootLayer->CreatePrimSpec(path, SdfSpecifierDef, typeName))
            return UsdPrim();
        m_rootLayer->SetPrimSpecifier(path, SdfSpecifierDef);
        if (!typeName.IsEmpty())
            m_rootLayer->SetPrimTypeName(path, typeName);
    }
    return GetPrimAtPath(path);
}

UsdPrim UsdStage::OverridePrim(const SdfPath& path)
{
    // Its listeners may let go of the stage while it answers the prim.
    const std::shared_ptr<TfRefBase> self = weak_from_this().lock();
    if (!path.IsAbsolutePath() || !path.IsPrimPath() || path.IsAbsoluteRootPath())
        return UsdPrim();
    // A prim composed from any layer is enough; the root layer then gets no record of its own.
    if (UsdPrim existing = GetPrimAtPath(path))
        return existing;
    {
        SdfChangeBlock block;
        if (!m_rootLayer->CreatePrimSpec(path, SdfSpecifierOver))
            return UsdPrim();
    }
    return GetPrimAtPath(path);
}

UsdPrim UsdStage::CreateClassPrim(const SdfPath& path)
{
    // Its listeners may let go of the stage while it answers the prim.
    const std::shared_ptr<TfRefBase> self = weak_from_this().lock();
    // Classes are made at the top level alone: /Base is taken, /A/Base is not.
    if (!path.IsRootPrimPath())
        return UsdPrim();
    {
        SdfChangeBlock block;
        if (!m_rootLayer->CreatePrimSpec(path, SdfSpecifierClass))
            return UsdPrim();
        m_rootLayer->SetPrimSpecifier(path, SdfSpecifierClass);
    }
    return GetPrimAtPath(path);
}

bool UsdStage::RemovePrim(const SdfPath& path)
{
    SdfChangeBlock block;
    // A prim that other layers also describe stays on the stage after this, with their opinions.
    return m_rootLayer->RemovePrimSpec(path);
}

UsdPrimRange UsdStage::Traverse()
{
    return Traverse(UsdPrimDefaultPredicate);
}

UsdPrimRange UsdStage::Traverse(const Usd_PrimFlagsPredicate& predicate)
{
    return UsdPrimRange::Stage(TfWeakPtr<UsdStage>(this), predicate);
}

UsdPrimRange UsdStage::TraverseAll()
{
    return Traverse(UsdPrimAllPrimsPredicate);
}

void UsdStage::Load(const SdfPath& path)
{
    // Holds the notices back until the path has been noted. What is noted is the path the cache
    // hands back, not the argument.
    SdfChangeBlock block;
    noteResync(m_cache->load(path));
}

void UsdStage::Unload(const SdfPath& path)
{
    SdfChangeBlock block;
    noteResync(m_cache->unload(path));
}

void UsdStage::noteResync(const SdfPath& path)
{
    m_pendingResyncs.insert(path);
    // Notices go out when the change block of the caller ends.
    Detail::requestFlush(follower());
}

bool UsdStage::GetMetadata(const TfToken& key, VtValue* value) const
{
    if (!value)
        return false;
    // An authored value wins over the fallback. The caller's value is left untouched when the
    // answer is false.
    VtValue held = m_rootLayer->GetLayerField(key);
    if (held.IsEmpty())
        held = stageMetadataFallback(key);
    if (held.IsEmpty())
        return false;
    *value = held;
    return true;
}

bool UsdStage::SetMetadata(const TfToken& key, const VtValue& value)
{
    if (key.IsEmpty() || value.IsEmpty())
        return false;
    VtValue stored = value;
    const VtValue fallback = stageMetadataFallback(key);
    // An int 30 for framesPerSecond is stored as 30.0. A value that can't be cast comes back empty
    // and is refused below, before anything is authored. The fallback of upAxis is a token, so its
    // values are stored as given.
    if (!fallback.IsEmpty() && !value.IsHolding<double>() && fallback.IsHolding<double>())
        stored = VtValue::Cast<double>(value);
    if (stored.IsEmpty())
        return false;
    SdfChangeBlock block;
    m_rootLayer->SetLayerField(key, stored);
    return true;
}

bool UsdStage::HasMetadata(const TfToken& key) const
{
    // True for a key with a fallback even when the root layer says nothing.
    return HasAuthoredMetadata(key) || !stageMetadataFallback(key).IsEmpty();
}

bool UsdStage::HasAuthoredMetadata(const TfToken& key) const
{
    return m_rootLayer->HasLayerField(key);
}

bool UsdStage::ClearMetadata(const TfToken& key)
{
    SdfChangeBlock block;
    m_rootLayer->EraseLayerField(key);
    return true;
}

double UsdStage::GetStartTimeCode() const
{
    // The typed time getters ask the layer directly and don't pass through stageMetadataFallback.
    return m_rootLayer->GetStartTimeCode();
}

double UsdStage::GetEndTimeCode() const
{
    return m_rootLayer->GetEndTimeCode();
}

void UsdStage::SetStartTimeCode(double time)
{
    m_rootLayer->SetStartTimeCode(time);
}

void UsdStage::SetEndTimeCode(double time)
{
    m_rootLayer->SetEndTimeCode(time);
}

bool UsdStage::HasAuthoredTimeCodeRange() const
{
    // Both ends have to be authored; a start alone is no range.
    return m_rootLayer->HasStartTimeCode() && m_rootLayer->HasEndTimeCode();
}

double UsdStage::GetTimeCodesPerSecond() const
{
    return m_rootLayer->GetTimeCodesPerSecond();
}

void UsdStage::SetTimeCodesPerSecond(double tcps)
{
    m_rootLayer->SetTimeCodesPerSecond(tcps);
}

double UsdStage::GetFramesPerSecond() const
{
    return m_rootLayer->GetFramesPerSecond();
}

void UsdStage::SetFramesPerSecond(double fps)
{
    m_rootLayer->SetFramesPerSecond(fps);
}

bool UsdStage::ExportToString(std::string* result) const
{
    return m_rootLayer->ExportToString(result);
}

void UsdStage::layerChanged(const Detail::LayerChange& change)
{
    if (!change.layer)
        return;
    std::vector<Detail::MappedChange> mapped;
    // One layer edit can map to several stage paths, or to none, in which case no flush is
    // requested.
    m_cache->applyChange(change, &mapped);
    for (const Detail::MappedChange& entry : mapped) {
        // A resync of a property path is filed as a field change, so the resync set gets no
        // property paths from here.
        if (entry.resync && !entry.path.IsPropertyPath()) {
            m_pendingResyncs.insert(entry.path);
        } else {
            // A change that names no field is filed under this token, so listeners don't see an
            // empty field name.
            static const TfToken removed("default");
            m_pendingChanges[entry.path].insert(change.field.IsEmpty() ? removed : change.field);
        }
    }
    if (!mapped.empty())
        Detail::requestFlush(follower());
}

void UsdStage::flushChanges()
{
    if (m_pendingResyncs.empty() && m_pendingChanges.empty())
        return;
    // Keep the stage alive while listeners run; a stage already going away
    // sends nothing.
    std::shared_ptr<TfRefBase> self = weak_from_this().lock();
    if (!self)
        return;
    // In path order a path comes right before its descendants: one covered
    // by an ancestor follows the last path kept.
    SdfPathVector resynced;
    // With /A, /A/B and /C pending, /A is kept, /A/B is dropped as covered by it, and /C is kept.
    for (const SdfPath& path : m_pendingResyncs) {
        if (resynced.empty() || !path.HasPrefix(resynced.back()))
            resynced.push_back(path);
    }
    // Field changes below a resynced path are still listed here.
    std::map<SdfPath, TfTokenVector> changed;
    for (const auto& [path, fields] : m_pendingChanges)
        changed[path] = TfTokenVector(fields.begin(), fields.end());
    // Emptied before sending, so that edits made by a listener start a new batch and are neither
    // lost nor sent twice.
    m_pendingResyncs.clear();
    m_pendingChanges.clear();
    const TfWeakPtr<UsdStage> sender(this);
    UsdNotice::ObjectsChanged(sender, std::move(resynced), std::move(changed)).Send(sender);
    UsdNotice::StageContentsChanged(sender).Send(sender);
}

} // namespace Ptv::Usd
