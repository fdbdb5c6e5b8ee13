/*
 * Keeps a layer's records in memory, prims in a table by path and properties inside their prim's
 * record, and reports edits to the layer's followers. A process-wide registry maps identifiers to
 * live layers, numbers new ones and remembers who awaits a layer not made yet. Editing methods
 * change the records first and then pass a LayerChange to `tell`, which hands it out inside a
 * change block so that flushes wait for the thread's outermost block. Layer metadata lives in the
 * fields of the pseudo-root's record. The registry and the follower list have mutexes; the records
 * are accessed without one.
 */
#include "platform/usd/SdfLayer.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <utility>

namespace Ptv::Usd {

namespace {

// State shared by all layers of the process. `layers` holds plain pointers that keep nothing
// alive; a layer's destructor takes its own entry out under the mutex.
struct LayerRegistry
{
    std::mutex mutex;
    std::unordered_map<std::string, SdfLayer*> layers;
    // Number of the layer made last. It is written under the mutex but is atomic because
    // `LayersMade` reads it without locking.
    std::atomic<unsigned long long> counter{0};
    /// The followers awaiting a layer under each identifier not yet made,
    /// in follow order.
    std::unordered_map<std::string, std::map<uint64_t, std::weak_ptr<Detail::LayerChangeFollower>>> awaiting;
};

// The registry is never destroyed, so a layer released during static destruction can still lock
// the mutex and remove its entry.
LayerRegistry& layerRegistry()
{
    static auto* registry = new LayerRegistry(); // kept until exit
    return *registry;
}

/// Counts the sublayer list changes of every layer.
std::atomic<uint64_t>& subLayerEdits()
{
    static std::atomic<uint64_t> edits{0};
    return edits;
}

// Tells which entries of a prim's field map composition reads, so that `SetSpecField` reports a
// resync for them. Specifier, type name and arcs have setters of their own that report one
// themselves.
bool isCompositionField(const TfToken& key)
{
    return key == SdfFieldKeys->Active || key == SdfFieldKeys->Instanceable;
}

} // namespace

// `m_madeAs` parses the member, as the parameter has been moved from, so `m_identifier` has to be
// declared before it.
SdfLayer::SdfLayer(Token, std::string identifier)
    : m_identifier(std::move(identifier))
    , m_madeAs(MadeAs(m_identifier))
{
    // The pseudo-root's record has to exist from the start: the metadata getters and `IsEmpty`
    // fetch it with `at`, which throws when the key is absent.
    m_prims[SdfPath::AbsoluteRootPath()].specifier = SdfSpecifierDef;
}

SdfLayer::~SdfLayer()
{
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.layers.find(m_identifier);
    // Erases the entry only when it points to this very layer, so that an entry held by another
    // layer under the same identifier survives.
    if (found != registry.layers.end() && found->second == this)
        registry.layers.erase(found);
}

SdfLayerRefPtr SdfLayer::CreateAnonymous(const std::string& tag)
{
    LayerRegistry& registry = layerRegistry();
    // Made, registered and counted under one lock, the count last: who sees
    // the count reach a layer's finds it live (not yet shared, it would not
    // be found). Released after the lock should the registration fail.
    SdfLayerRefPtr layer;
    // The waiting followers are moved out under the lock but told after it is released: one that
    // looks up a layer while being told would otherwise lock the same mutex twice.
    std::map<uint64_t, std::weak_ptr<Detail::LayerChangeFollower>> awaiting;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        const unsigned long long number = registry.counter.load(std::memory_order_relaxed) + 1;
        std::ostringstream identifier;
        // Number 26 with the tag `tmp` gives "anon:1a:tmp", which `MadeAs` reads back as 26.
        identifier << "anon:" << std::hex << number << ':' << tag;
        layer = TfCreateRefPtr<SdfLayer>(Token{}, identifier.str());
        registry.layers[layer->GetIdentifier()] = layer.get();
        // The release store pairs with the acquire load in `LayersMade`.
        registry.counter.store(number, std::memory_order_release);
        // Those awaiting the identifier learn of the layer, once.
        if (const auto found = registry.awaiting.find(layer->GetIdentifier()); found != registry.awaiting.end()) {
            awaiting = std::move(found->second);
            registry.awaiting.erase(found);
        }
    }
    if (!awaiting.empty()) {
        Detail::LayerChange change;
        change.layer = layer.get();
        change.kind = Detail::LayerChange::LayerMade;
        // Holds back flushes until all the waiting followers have learned of the layer.
        SdfChangeBlock block;
        for (const auto& [order, held] : awaiting) {
            if (const std::shared_ptr<Detail::LayerChangeFollower> follower = held.lock())
                follower->layerChanged(change);
        }
    }
    return layer;
}

// Registers the follower for a layer still to come, and returns false when there is nothing to
// wait for: no follower, an identifier that carries no number, or a number already used. With the
// counter at 5, "anon:5:x" is refused and "anon:6:x" is awaited. The entry stays until that layer
// is made or `StopAwaiting` removes it.
bool SdfLayer::AwaitLayer(const std::string& identifier, const std::shared_ptr<Detail::LayerChangeFollower>& follower)
{
    const uint64_t made = MadeAs(identifier);
    if (!follower || made == 0)
        return false;
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Checked under the mutex that `CreateAnonymous` holds while it counts, so the layer cannot be
    // made unnoticed between this test and the registration.
    if (made <= registry.counter.load(std::memory_order_relaxed))
        return false;
    registry.awaiting[identifier][follower->followOrder()] = follower;
    return true;
}

void SdfLayer::StopAwaiting(const std::string& identifier, uint64_t followOrder)
{
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.awaiting.find(identifier);
    if (found == registry.awaiting.end())
        return;
    found->second.erase(followOrder);
    // Drops the identifier along with its last follower, so that abandoned waits do not pile up.
    if (found->second.empty())
        registry.awaiting.erase(found);
}

SdfLayerHandle SdfLayer::Find(const std::string& identifier)
{
    // The temporary reference lives to the end of the full expression, so the layer cannot go away
    // while the handle is being built.
    return SdfLayerHandle(FindOrOpen(identifier).get());
}

// Looks only among live layers and reads no file; an unknown identifier gives a null reference.
SdfLayerRefPtr SdfLayer::FindOrOpen(const std::string& identifier)
{
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The pointer found here is still good to use, even for a layer being destroyed: its
    // destructor needs this mutex to remove the entry and waits for it. In that case `lock` gives
    // null, and so does this method.
    auto found = registry.layers.find(identifier);
    if (found == registry.layers.end())
        return SdfLayerRefPtr();
    // A layer whose last reference is going away is no longer found.
    std::shared_ptr<TfRefBase> shared = found->second->weak_from_this().lock();
    return SdfLayerRefPtr(std::static_pointer_cast<SdfLayer>(shared));
}

uint64_t SdfLayer::LayersMade()
{
    return layerRegistry().counter.load(std::memory_order_acquire);
}

// Reads the creation number out of an identifier, with 0 for one that does not have the generated
// form. For "anon:1a:tmp" the digits give 1, then 1 * 16 + 10 = 26. Capital digits are refused,
// since the generated identifiers use lower case.
uint64_t SdfLayer::MadeAs(const std::string& identifier)
{
    // "anon:" and the number in hexadecimal digits up to the next colon.
    static const std::string prefix = "anon:";
    if (identifier.compare(0, prefix.size(), prefix) != 0)
        return 0;
    uint64_t number = 0;
    size_t i = prefix.size();
    for (; i < identifier.size() && identifier[i] != ':'; ++i) {
        const char digit = identifier[i];
        uint64_t value = 0;
        if (digit >= '0' && digit <= '9')
            value = uint64_t(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            value = uint64_t(digit - 'a' + 10);
        else
            return 0;
        // Tests before multiplying, as the product would wrap around: sixteen digits `f` still fit
        // in 64 bits, a seventeenth is refused.
        if (number > (UINT64_MAX >> 4))
            return 0; // beyond any count
        number = number * 16 + value;
    }
    // Requires the closing colon and at least one digit, so "anon:1a" and "anon::tmp" both give 0.
    return i < identifier.size() && i > prefix.size() ? number : 0;
}

bool SdfLayer::IsEmpty() const
{
    const Detail::PrimSpecData& root = m_prims.at(SdfPath::AbsoluteRootPath());
    // The single record allowed here is the pseudo-root's own; its fields are the layer metadata.
    return m_prims.size() == 1 && root.fields.empty() && m_subLayers.empty();
}

SdfPrimSpecHandle SdfLayer::GetPseudoRoot() const
{
    return SdfPrimSpecHandle(SdfPrimSpec(this, SdfPath::AbsoluteRootPath()));
}

SdfPrimSpecHandleVector SdfLayer::GetRootPrims() const
{
    return GetPseudoRoot()->GetNameChildren();
}

SdfPrimSpecHandle SdfLayer::GetPrimAtPath(const SdfPath& path) const
{
    if (!GetPrimData(path))
        return SdfPrimSpecHandle();
    return SdfPrimSpecHandle(SdfPrimSpec(this, path));
}

bool SdfLayer::HasSpec(const SdfPath& path) const
{
    return path.IsPropertyPath() ? GetPropertyData(path) != nullptr : GetPrimData(path) != nullptr;
}

// Gives null when the layer has no record at the path. The pointer leads into the layer's own
// table, so it must not be used once the record is removed.
const Detail::PrimSpecData* SdfLayer::GetPrimData(const SdfPath& path) const
{
    auto found = m_prims.find(path);
    return found == m_prims.end() ? nullptr : &found->second;
}

const Detail::PropertySpecData* SdfLayer::GetPropertyData(const SdfPath& propertyPath) const
{
    if (!propertyPath.IsPropertyPath())
        return nullptr;
    // Properties are stored within their prim's record, so a property without a prim record cannot
    // be found.
    const Detail::PrimSpecData* prim = GetPrimData(propertyPath.GetPrimPath());
    if (!prim)
        return nullptr;
    auto found = prim->properties.find(propertyPath.GetNameToken());
    return found == prim->properties.end() ? nullptr : &found->second;
}

Detail::PrimSpecData* SdfLayer::primData(const SdfPath& path)
{
    auto found = m_prims.find(path);
    return found == m_prims.end() ? nullptr : &found->second;
}

Detail::PropertySpecData* SdfLayer::propertyData(const SdfPath& propertyPath)
{
    // Casting const away is sound because this method runs on a non-const layer, which owns the
    // record.
    return const_cast<Detail::PropertySpecData*>(GetPropertyData(propertyPath));
}

void SdfLayer::AddChangeFollower(const std::shared_ptr<Detail::LayerChangeFollower>& follower)
{
    if (!follower)
        return;
    const std::lock_guard<std::mutex> lock(m_followersMutex);
    // Keyed by follow order, so adding a follower twice leaves one entry. The reference is weak:
    // following a layer does not keep the follower alive, and `tell` skips one that is gone.
    m_followers[follower->followOrder()] = follower;
}

void SdfLayer::RemoveChangeFollower(uint64_t followOrder)
{
    const std::lock_guard<std::mutex> lock(m_followersMutex);
    m_followers.erase(followOrder);
}

void SdfLayer::changed(int kind, const SdfPath& path, const TfToken& field, bool composition,
                       const std::vector<Detail::ListOpStep<SdfReference>>* referenceSteps,
                       const std::vector<Detail::ListOpStep<SdfPayload>>* payloadSteps) const
{
    Detail::LayerChange change;
    change.layer = this;
    change.kind = static_cast<Detail::LayerChange::Kind>(kind);
    change.path = path;
    change.field = field;
    change.composition = composition;
    // The steps are borrowed from the caller and last only until `tell` returns; a follower that
    // needs them at its flush has to copy them.
    change.referenceSteps = referenceSteps;
    change.payloadSteps = payloadSteps;
    tell(change);
}

void SdfLayer::tell(const Detail::LayerChange& change) const
{
    // The followers of this moment, in order: one that learns the change
    // may start or stop following layers (this one too).
    std::vector<std::shared_ptr<Detail::LayerChangeFollower>> followers;
    {
        // The lock covers only the copying. A follower may call `AddChangeFollower` or
        // `RemoveChangeFollower` while it is told, and both take this mutex. The shared pointers
        // collected here also keep the followers alive throughout, including the flush that the
        // end of the block may start.
        const std::lock_guard<std::mutex> lock(m_followersMutex);
        followers.reserve(m_followers.size());
        for (const auto& [order, held] : m_followers) {
            if (std::shared_ptr<Detail::LayerChangeFollower> follower = held.lock())
                followers.push_back(std::move(follower));
        }
    }
    // Their notices go out when the outermost block of this thread ends.
    SdfChangeBlock block;
    for (const std::shared_ptr<Detail::LayerChangeFollower>& follower : followers)
        follower->layerChanged(change);
}

// Layer metadata --------------------------------------------------------------

VtValue SdfLayer::GetLayerField(const TfToken& key) const
{
    const VtValue* value = m_prims.at(SdfPath::AbsoluteRootPath()).field(key);
    return value ? *value : VtValue();
}

bool SdfLayer::HasLayerField(const TfToken& key) const
{
    return m_prims.at(SdfPath::AbsoluteRootPath()).field(key) != nullptr;
}

void SdfLayer::SetLayerField(const TfToken& key, const VtValue& value)
{
    // An empty value stands for no value, so setting one erases the field; `SetDefaultPrim` relies
    // on this for an empty name.
    if (value.IsEmpty()) {
        EraseLayerField(key);
        return;
    }
    m_prims[SdfPath::AbsoluteRootPath()].fields[key] = value;
    // Of the layer's fields only the default prim is flagged as composition, since a reference may
    // reach its target through it.
    changed(Detail::LayerChange::LayerMetadataChange, SdfPath::AbsoluteRootPath(), key,
            key == SdfFieldKeys->DefaultPrim);
}

void SdfLayer::EraseLayerField(const TfToken& key)
{
    // Erasing a field that is not there tells the followers nothing.
    if (m_prims[SdfPath::AbsoluteRootPath()].fields.erase(key) == 0)
        return;
    changed(Detail::LayerChange::LayerMetadataChange, SdfPath::AbsoluteRootPath(), key,
            key == SdfFieldKeys->DefaultPrim);
}

double SdfLayer::layerDouble(const TfToken& key, double fallback) const
{
    // A field that is absent, or holds something that does not cast to double, gives the fallback.
    const VtValue value = VtValue::Cast<double>(GetLayerField(key));
    return value.IsHolding<double>() ? value.UncheckedGet<double>() : fallback;
}

TfToken SdfLayer::GetDefaultPrim() const
{
    return GetLayerField(SdfFieldKeys->DefaultPrim).GetWithDefault<TfToken>();
}

void SdfLayer::SetDefaultPrim(const TfToken& name)
{
    SetLayerField(SdfFieldKeys->DefaultPrim, name.IsEmpty() ? VtValue() : VtValue(name));
}

bool SdfLayer::HasDefaultPrim() const
{
    return !GetDefaultPrim().IsEmpty();
}

void SdfLayer::ClearDefaultPrim()
{
    EraseLayerField(SdfFieldKeys->DefaultPrim);
}

// These getters report a fallback, 0 for the start and end and 24 for the two rates, when nothing
// is authored; the `Has` methods tell an authored value from a fallback.
double SdfLayer::GetStartTimeCode() const { return layerDouble(SdfFieldKeys->StartTimeCode, 0.0); }
void SdfLayer::SetStartTimeCode(double time) { SetLayerField(SdfFieldKeys->StartTimeCode, VtValue(time)); }
bool SdfLayer::HasStartTimeCode() const { return HasLayerField(SdfFieldKeys->StartTimeCode); }
void SdfLayer::ClearStartTimeCode() { EraseLayerField(SdfFieldKeys->StartTimeCode); }
double SdfLayer::GetEndTimeCode() const { return layerDouble(SdfFieldKeys->EndTimeCode, 0.0); }
void SdfLayer::SetEndTimeCode(double time) { SetLayerField(SdfFieldKeys->EndTimeCode, VtValue(time)); }
bool SdfLayer::HasEndTimeCode() const { return HasLayerField(SdfFieldKeys->EndTimeCode); }
void SdfLayer::ClearEndTimeCode() { EraseLayerField(SdfFieldKeys->EndTimeCode); }
double SdfLayer::GetFramesPerSecond() const { return layerDouble(SdfFieldKeys->FramesPerSecond, 24.0); }
void SdfLayer::SetFramesPerSecond(double fps) { SetLayerField(SdfFieldKeys->FramesPerSecond, VtValue(fps)); }
bool SdfLayer::HasFramesPerSecond() const { return HasLayerField(SdfFieldKeys->FramesPerSecond); }
void SdfLayer::ClearFramesPerSecond() { EraseLayerField(SdfFieldKeys->FramesPerSecond); }
// Falls back to 24 by itself, without looking at an authored frames-per-second value.
double SdfLayer::GetTimeCodesPerSecond() const { return layerDouble(SdfFieldKeys->TimeCodesPerSecond, 24.0); }
void SdfLayer::SetTimeCodesPerSecond(double tcps) { SetLayerField(SdfFieldKeys->TimeCodesPerSecond, VtValue(tcps)); }
bool SdfLayer::HasTimeCodesPerSecond() const { return HasLayerField(SdfFieldKeys->TimeCodesPerSecond); }
void SdfLayer::ClearTimeCodesPerSecond() { EraseLayerField(SdfFieldKeys->TimeCodesPerSecond); }

// Sublayers -------------------------------------------------------------------

SdfSubLayerProxy SdfLayer::GetSubLayerPaths()
{
    return SdfSubLayerProxy(this);
}

void SdfLayer::SetSubLayerPaths(const std::vector<std::string>& paths)
{
    // Setting the list it already has returns early, which spares the followers a recomposition.
    if (std::equal(paths.begin(), paths.end(), m_subLayers.begin(), m_subLayers.end(),
                   [](const std::string& path, const TfToken& held) { return held == path; }))
        return;
    m_subLayers.clear();
    m_subLayerCounts.clear();
    for (const std::string& path : paths) {
        TfToken token(path);
        // Counts how often a path is listed, since duplicates are allowed: a, b, a gives a 2 and b
        // 1. Every edit of the list has to keep these counts in step, because the lookups trust
        // them.
        ++m_subLayerCounts[token];
        m_subLayers.push_back(std::move(token));
    }
    // Index -1 with a null path tells the followers that the list was set whole.
    subLayersChanged(-1, false, nullptr);
}

void SdfLayer::InsertSubLayerPath(const std::string& path, int index)
{
    // In place, telling the one entry put in: the stages take it alone.
    if (index < 0 || static_cast<size_t>(index) >= m_subLayers.size())
        index = static_cast<int>(m_subLayers.size());
    TfToken token(path);
    ++m_subLayerCounts[token];
    m_subLayers.insert(size_t(index), std::move(token));
    subLayersChanged(index, true, &path);
}

void SdfLayer::RemoveSubLayerPath(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_subLayers.size())
        return;
    // Token and text are copied before the erase, because the notice afterwards still has to name
    // the path.
    const TfToken token = m_subLayers[size_t(index)];
    const std::string path = token.GetString();
    // An entry that reaches zero is removed, as `FindSubLayerPath` takes a present count to mean
    // that the path is listed.
    if (const auto counted = m_subLayerCounts.find(token); counted != m_subLayerCounts.end() && --counted->second == 0)
        m_subLayerCounts.erase(counted);
    m_subLayers.erase(size_t(index));
    subLayersChanged(index, false, &path);
}

int SdfLayer::FindSubLayerPath(const std::string& path) const
{
    // Most lookups of a name not listed end at the count.
    if (m_subLayerCounts.empty())
        return -1;
    const TfToken token(path);
    // A hashed count answers for an absent path without looking for its position in the list.
    if (m_subLayerCounts.count(token) == 0)
        return -1;
    const size_t at = m_subLayers.positionOf(token);
    return at == SubLayerList::npos ? -1 : static_cast<int>(at);
}

size_t SdfLayer::CountSubLayerPath(const std::string& path) const
{
    if (m_subLayerCounts.empty())
        return 0;
    const auto counted = m_subLayerCounts.find(TfToken(path));
    return counted == m_subLayerCounts.end() ? 0 : counted->second;
}

std::vector<std::string> SdfLayer::GetSubLayerPathList() const
{
    std::vector<std::string> paths;
    paths.reserve(m_subLayers.size());
    for (const TfToken& path : m_subLayers)
        paths.push_back(path.GetString());
    return paths;
}

uint64_t SdfLayer::SubLayerEditCount()
{
    return subLayerEdits().load(std::memory_order_acquire);
}

void SdfLayer::subLayersChanged(int index, bool inserted, const std::string* path)
{
    // Both counters go up before anyone is told, so a follower that compares them while learning
    // the change already sees the new values. The first belongs to this layer, the second covers
    // all layers and is read by `SubLayerEditCount`.
    ++m_subLayerVersion;
    subLayerEdits().fetch_add(1, std::memory_order_acq_rel);
    Detail::LayerChange change;
    change.layer = this;
    change.kind = Detail::LayerChange::SublayerChange;
    change.path = SdfPath::AbsoluteRootPath();
    change.field = SdfFieldKeys->SubLayers;
    change.composition = true;
    change.subLayerIndex = index;
    change.subLayerInserted = inserted;
    change.subLayerPath = path;
    tell(change);
}

std::vector<SdfLayerOffset> SdfLayer::GetSubLayerOffsets() const
{
    // One default-constructed offset per sublayer, so the result runs parallel to the path list.
    return std::vector<SdfLayerOffset>(m_subLayers.size());
}

// Prim records --------------------------------------------------------------------

bool SdfLayer::CreatePrimSpec(const SdfPath& path, SdfSpecifier specifier, const TfToken& typeName)
{
    if (!path.IsAbsolutePath() || !path.IsPrimPath())
        return false;
    // An existing record counts as success and is left alone: the given specifier and type name
    // are not applied to it.
    if (m_prims.count(path))
        return true;
    SdfChangeBlock block;
    // The path and its missing ancestors, made root-most first (as overs)
    // by a loop rather than recursion: a namespace may be deeper than the
    // stack.
    std::vector<SdfPath> missing{path};
    // Climbs until it meets a record or the root. For /A/B/C with only /A present it collects C,
    // then B; the reverse loop below makes B as an over and then C with the given specifier and
    // type.
    for (SdfPath parent = path.GetParentPath(); !parent.IsAbsoluteRootPath() && !m_prims.count(parent);
         parent = parent.GetParentPath())
        missing.push_back(parent);
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        Detail::PrimSpecData data;
        if (*made == path) {
            data.specifier = specifier;
            data.typeName = typeName;
        }
        m_prims.emplace(*made, std::move(data));
        // The parent's record is present by now, because the loop makes ancestors first. The child
        // list has to name each record, since copying and removing a subtree walk along it.
        m_prims[made->GetParentPath()].children.insert(made->GetNameToken());
        changed(Detail::LayerChange::PrimResync, *made);
    }
    return true;
}

void SdfLayer::SetPrimSpecifier(const SdfPath& path, SdfSpecifier specifier)
{
    Detail::PrimSpecData* data = primData(path);
    // No notice goes out for an unchanged specifier, and the pseudo-root keeps the one from the
    // constructor.
    if (!data || data->specifier == specifier || path.IsAbsoluteRootPath())
        return;
    data->specifier = specifier;
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->Specifier);
}

void SdfLayer::SetPrimTypeName(const SdfPath& path, const TfToken& typeName)
{
    Detail::PrimSpecData* data = primData(path);
    if (!data || data->typeName == typeName || path.IsAbsoluteRootPath())
        return;
    data->typeName = typeName;
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->TypeName);
}

// Erases the record and all those below it, and returns whether any of them was a listed arc site.
// It leaves the parent's child list and the notice to the caller.
bool SdfLayer::removeSubtree(const SdfPath& path)
{
    // A list of records to go rather than recursion: a hierarchy may be
    // deeper than the stack.
    bool arcsRemoved = false;
    std::vector<SdfPath> pending{path};
    while (!pending.empty()) {
        const SdfPath current = std::move(pending.back());
        pending.pop_back();
        auto found = m_prims.find(current);
        if (found == m_prims.end())
            continue;
        // The children are queued before the erase, which destroys the list being read.
        for (const TfToken& child : found->second.children)
            pending.push_back(current.AppendChild(child));
        m_prims.erase(found);
        if (m_arcSites.erase(current) > 0)
            arcsRemoved = true;
    }
    return arcsRemoved;
}

bool SdfLayer::RemovePrimSpec(const SdfPath& path)
{
    if (path.IsAbsoluteRootPath() || !m_prims.count(path))
        return false;
    const bool arcsRemoved = removeSubtree(path);
    // Only the top record needs taking out of a child list; the lists of its descendants went with
    // their records.
    m_prims[path.GetParentPath()].children.erase(path.GetNameToken());
    changed(Detail::LayerChange::PrimResync, path, TfToken(), arcsRemoved);
    return true;
}

// Copies records from the source and moves paths that point into the subtree along with it.
// Copying /A to /B turns a target /A/Mat into /B/Mat, while /C stays as it is. It neither links
// the top record to its parent nor tells anyone.
void SdfLayer::copySubtree(const SdfLayer& source, const SdfPath& srcRoot, const SdfPath& dstRoot)
{
    // Pairs of source and destination paths still to copy, rather than
    // recursion: a hierarchy may be deeper than the stack.
    std::vector<std::pair<SdfPath, SdfPath>> pending{{srcRoot, dstRoot}};
    while (!pending.empty()) {
        const auto [srcPath, dstPath] = std::move(pending.back());
        pending.pop_back();
        // Works on a copy of the record, so rewriting the paths leaves the source untouched.
        Detail::PrimSpecData data = source.m_prims.at(srcPath);
        for (auto& [name, property] : data.properties)
            for (SdfPath& target : property.paths)
                if (target.HasPrefix(srcRoot))
                    target = target.ReplacePrefix(srcRoot, dstRoot);
        // Has to come before the record is moved into the table, which would leave `data` without
        // its children.
        for (const TfToken& child : data.children)
            pending.emplace_back(srcPath.AppendChild(child), dstPath.AppendChild(child));
        if (data.references.HasKeys() || data.payloads.HasKeys())
            m_arcSites.insert(dstPath);
        m_prims[dstPath] = std::move(data);
    }
}

bool SdfLayer::CopyPrimSpec(const SdfLayer& source, const SdfPath& srcPath, const SdfPath& dstPath)
{
    const auto valid = [](const SdfPath& path) {
        return path.IsAbsolutePath() && path.IsPrimPath() && !path.IsAbsoluteRootPath();
    };
    if (!valid(srcPath) || !valid(dstPath) || !source.m_prims.count(srcPath))
        return false;
    // Catches a copy within one layer where one path lies inside the other, such as /A to /A/B or
    // back. Separate subtrees of the same layer are copied directly.
    if (&source == this && (srcPath.HasPrefix(dstPath) || dstPath.HasPrefix(srcPath))) {
        if (srcPath == dstPath)
            return true;
        // Copy through a detached layer so that neither subtree is read
        // while it is being replaced.
        const SdfLayerRefPtr scratch = CreateAnonymous();
        // The first copy keeps the source path, so the second one still finds the paths to rewrite
        // under it.
        return scratch->CopyPrimSpec(source, srcPath, srcPath) && CopyPrimSpec(*scratch, srcPath, dstPath);
    }
    SdfChangeBlock block;
    const SdfPath parent = dstPath.GetParentPath();
    if (!parent.IsAbsoluteRootPath() && !CreatePrimSpec(parent, SdfSpecifierOver))
        return false;
    // A destination that exists is emptied but stays in its parent's child list, and so keeps its
    // place among its siblings; a new one is appended.
    if (m_prims.count(dstPath))
        removeSubtree(dstPath);
    else
        m_prims[parent].children.insert(dstPath.GetNameToken());
    copySubtree(source, srcPath, dstPath);
    // One notice for the top path stands for the whole subtree. It is flagged as composition
    // regardless of whether arcs were copied or replaced.
    changed(Detail::LayerChange::PrimResync, dstPath, TfToken(), true);
    return true;
}

// Sets a metadata field of a prim or property record, or erases it when the value is empty. The
// pseudo-root is passed over, as its fields are the layer metadata and go through `SetLayerField`.
// A missing record or an unchanged value ends the call without a notice.
void SdfLayer::SetSpecField(const SdfPath& path, const TfToken& key, const VtValue& value)
{
    Detail::FieldMap* fields = nullptr;
    if (path.IsPropertyPath()) {
        Detail::PropertySpecData* property = propertyData(path);
        fields = property ? &property->fields : nullptr;
    } else if (!path.IsAbsoluteRootPath()) {
        Detail::PrimSpecData* prim = primData(path);
        fields = prim ? &prim->fields : nullptr;
    }
    if (!fields)
        return;
    if (value.IsEmpty()) {
        if (fields->erase(key) == 0)
            return;
    } else {
        auto found = fields->find(key);
        if (found != fields->end() && found->second == value)
            return;
        (*fields)[key] = value;
    }
    // The key alone does not decide: a property field named like a composition field is still an
    // ordinary field change.
    const bool resync = !path.IsPropertyPath() && isCompositionField(key);
    changed(resync ? Detail::LayerChange::PrimResync : Detail::LayerChange::FieldChange, path, key);
}

// Keeps `m_arcSites` equal to the paths of prims whose references or payloads have keys. It has to
// run after a list op changes; `removeSubtree` and `copySubtree` maintain the set themselves.
void SdfLayer::updateArcSite(const SdfPath& path, const Detail::PrimSpecData& data)
{
    if (data.references.HasKeys() || data.payloads.HasKeys())
        m_arcSites.insert(path);
    else
        m_arcSites.erase(path);
}

void SdfLayer::SetReferenceListOp(const SdfPath& path, const SdfListOp<SdfReference>& listOp)
{
    Detail::PrimSpecData* data = primData(path);
    if (!data || path.IsAbsoluteRootPath() || data->references == listOp)
        return;
    // The steps from the list op set over to the new one, so that what
    // composes the record's arcs with other records' takes what changed.
    SdfListOp<SdfReference>::Steps steps;
    // Has to run before the assignment below, which overwrites the list op that the steps start
    // from.
    const bool stepped = Detail::listOpSteps(data->references, listOp, &steps);
    data->references = listOp;
    updateArcSite(path, *data);
    // Any edit of a list op can change what composition reaches.
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->References, true, stepped ? &steps : nullptr);
}

namespace {

/// Whether the steps left the list as it was: an item taken out and put
/// back where it was.
template <class T>
bool leftAsItWas(const std::vector<Detail::ListOpStep<T>>& steps)
{
    // Taking an item out at index 2 and putting the same one back into the same list at 2 counts
    // as no change; putting it back at 1 does not.
    return steps.empty()
        || (steps.size() == 2 && !steps[0].inserted && steps[1].inserted && steps[0].list == steps[1].list
            && steps[0].index == steps[1].index && steps[0].item == steps[1].item);
}

} // namespace

// Lets the callback edit the record's list op in place and record what it did. The steps are the
// only evidence of a change: when the callback adds none, neither the arc sites nor the followers
// are updated, so it has to record each edit it makes.
void SdfLayer::EditReferenceListOp(
    const SdfPath& path, const std::function<void(SdfListOp<SdfReference>&, SdfListOp<SdfReference>::Steps*)>& edit)
{
    Detail::PrimSpecData* data = primData(path);
    if (!data || path.IsAbsoluteRootPath())
        return;
    SdfListOp<SdfReference>::Steps steps;
    edit(data->references, &steps);
    if (leftAsItWas(steps))
        return;
    updateArcSite(path, *data);
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->References, true, &steps);
}

void SdfLayer::EditPayloadListOp(
    const SdfPath& path, const std::function<void(SdfListOp<SdfPayload>&, SdfListOp<SdfPayload>::Steps*)>& edit)
{
    Detail::PrimSpecData* data = primData(path);
    if (!data || path.IsAbsoluteRootPath())
        return;
    SdfListOp<SdfPayload>::Steps steps;
    edit(data->payloads, &steps);
    if (leftAsItWas(steps))
        return;
    updateArcSite(path, *data);
    // The null fills the place of the reference steps, so that followers get these as payload
    // steps.
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->Payload, true, nullptr, &steps);
}

void SdfLayer::SetPayloadListOp(const SdfPath& path, const SdfListOp<SdfPayload>& listOp)
{
    Detail::PrimSpecData* data = primData(path);
    if (!data || path.IsAbsoluteRootPath() || data->payloads == listOp)
        return;
    SdfListOp<SdfPayload>::Steps steps;
    // The steps are taken from the old list op, hence ahead of the assignment. When none can be
    // given, followers get null and know only that the payloads changed.
    const bool stepped = Detail::listOpSteps(data->payloads, listOp, &steps);
    data->payloads = listOp;
    updateArcSite(path, *data);
    changed(Detail::LayerChange::PrimResync, path, SdfFieldKeys->Payload, true, nullptr, stepped ? &steps : nullptr);
}

// Property records ------------------------------------------------------------------

bool SdfLayer::CreatePropertySpec(const SdfPath& propertyPath, bool isRelationship, const SdfValueTypeName& typeName,
                                  bool custom, SdfVariability variability)
{
    if (!propertyPath.IsPropertyPath())
        return false;
    // Unlike `CreatePrimSpec`, this makes no missing records: without a prim record the property
    // is refused.
    Detail::PrimSpecData* prim = primData(propertyPath.GetPrimPath());
    if (!prim)
        return false;
    const TfToken& name = propertyPath.GetNameToken();
    // A property already there is kept with its type and variability, and the call still succeeds.
    if (prim->properties.count(name))
        return true;
    Detail::PropertySpecData data;
    data.isRelationship = isRelationship;
    data.typeName = typeName;
    data.custom = custom;
    data.variability = variability;
    prim->properties.emplace(name, std::move(data));
    // The map gives lookup by name and `propertyOrder` the order of creation, so adding and
    // removing have to update both.
    prim->propertyOrder.insert(name);
    changed(Detail::LayerChange::PropertyChange, propertyPath, SdfFieldKeys->TypeName);
    return true;
}

bool SdfLayer::RemovePropertySpec(const SdfPath& propertyPath)
{
    if (!propertyPath.IsPropertyPath())
        return false;
    Detail::PrimSpecData* prim = primData(propertyPath.GetPrimPath());
    const TfToken& name = propertyPath.GetNameToken();
    // The short circuit matters: the erase runs only when the prim record exists.
    if (!prim || prim->properties.erase(name) == 0)
        return false;
    prim->propertyOrder.erase(name);
    changed(Detail::LayerChange::PropertyChange, propertyPath);
    return true;
}

void SdfLayer::SetPropertyDefault(const SdfPath& propertyPath, const VtValue& value)
{
    Detail::PropertySpecData* data = propertyData(propertyPath);
    if (!data)
        return;
    // Stored without comparing, so setting an equal value again is told again.
    data->defaultValue = value;
    changed(Detail::LayerChange::PropertyChange, propertyPath, SdfFieldKeys->Default);
}

void SdfLayer::SetPropertyTimeSample(const SdfPath& propertyPath, double time, const VtValue& value)
{
    Detail::PropertySpecData* data = propertyData(propertyPath);
    if (!data)
        return;
    // An empty value removes the sample at exactly this time and leaves the others alone.
    if (value.IsEmpty())
        data->timeSamples.erase(time);
    else
        data->timeSamples[time] = value;
    changed(Detail::LayerChange::PropertyChange, propertyPath, SdfFieldKeys->TimeSamples);
}

void SdfLayer::ClearPropertyTimeSamples(const SdfPath& propertyPath)
{
    Detail::PropertySpecData* data = propertyData(propertyPath);
    // Clearing a property without samples is no change and is not told.
    if (!data || data->timeSamples.empty())
        return;
    data->timeSamples.clear();
    changed(Detail::LayerChange::PropertyChange, propertyPath, SdfFieldKeys->TimeSamples);
}

void SdfLayer::SetPropertyPaths(const SdfPath& propertyPath, const SdfPathVector& paths, bool authored)
{
    Detail::PropertySpecData* data = propertyData(propertyPath);
    if (!data)
        return;
    data->paths = authored ? paths : SdfPathVector();
    // Tells an authored empty list from none at all: no paths with `authored` true still counts as
    // an opinion, while false drops the paths passed in.
    data->hasPaths = authored;
    changed(Detail::LayerChange::PropertyChange, propertyPath,
            data->isRelationship ? SdfFieldKeys->TargetPaths : SdfFieldKeys->ConnectionPaths);
}

void SdfLayer::SetPropertyCustom(const SdfPath& propertyPath, bool custom)
{
    Detail::PropertySpecData* data = propertyData(propertyPath);
    if (!data || data->custom == custom)
        return;
    data->custom = custom;
    // Reported as a field change, since the property's value is unaffected.
    changed(Detail::LayerChange::FieldChange, propertyPath, SdfFieldKeys->Custom);
}

} // namespace Ptv::Usd
