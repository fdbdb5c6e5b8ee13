#include "scene/sync/USDPrimPathNames.h"

#include "scene/usdtools/CustomData.h"
#include "scene/usdtools/PathUtils.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

std::string validPrimName(const std::string& name)
{
    return SdfPath::IsValidIdentifier(name) ? name : USDTools::makeValidIdentifier("_" + name);
}

/// The names of each live stage, found by the stage's liveness record (which
/// the entry keeps, so that no other stage can take its place).
struct NamesRegistry
{
    std::mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<USDPrimPathNames>> names;
    size_t sweepAt = 16;
};

NamesRegistry& namesRegistry()
{
    static auto* registry = new NamesRegistry(); // kept until exit
    return *registry;
}

} // namespace

USDPrimPathNames::USDPrimPathNames(const TfWeakPtr<UsdStage>& stage, PredefinedPrims predefined)
    : m_stage(stage)
    , m_predefined(predefined)
{
    m_key = TfNotice::Register(TfWeakPtr<USDPrimPathNames>(this), &USDPrimPathNames::onObjectsChanged, m_stage);
}

USDPrimPathNames::~USDPrimPathNames()
{
    TfNotice::Revoke(m_key);
}

USDPrimPathNames& USDPrimPathNames::of(UsdStage& stage)
{
    NamesRegistry& registry = namesRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const void* key = stage.GetLivenessRecord().get();
    std::unique_ptr<USDPrimPathNames>& names = registry.names[key];
    if (!names) {
        names = std::make_unique<USDPrimPathNames>(TfWeakPtr<UsdStage>(&stage));
        // The entries of stages gone are dropped once the table has doubled
        // since the last look.
        if (registry.names.size() >= registry.sweepAt) {
            std::erase_if(registry.names, [](const auto& entry) { return entry.second->getStage().IsExpired(); });
            registry.sweepAt = std::max<size_t>(16, 2 * registry.names.size());
        }
    }
    return *registry.names[key];
}

unsigned long long& USDPrimPathNames::hint(const SdfPath& parent, const std::string& validName)
{
    return m_hints[parent][validName];
}

bool USDPrimPathNames::isStageTaken(const SdfPath& path) const
{
    const UsdStage* stage = m_stage.get();
    if (!stage)
        return false;
    const UsdPrim prim = stage->GetPrimAtPath(path);
    return prim.IsValid() && (m_predefined == PredefinedPrims::Taken || !USDTools::isPredefined(prim));
}

SdfPath USDPrimPathNames::search(const SdfPath& parent, const std::string& name, const IsTaken& isTaken,
                                 bool claiming)
{
    const std::string validName = validPrimName(name);
    unsigned long long& first = hint(parent, validName);
    // The hint moves over what the stage or a claim takes; what only the
    // caller's test takes may be free for the next caller.
    bool advancing = true;
    for (unsigned long long n = first;; ++n) {
        const SdfPath candidate = parent.AppendElementString(validName + "_" + std::to_string(n));
        if (candidate.IsEmpty())
            return candidate;
        if (m_claims.contains(candidate) || isStageTaken(candidate)) {
            if (advancing)
                first = n + 1;
            continue;
        }
        if (isTaken && isTaken(candidate)) {
            advancing = false;
            continue;
        }
        if (advancing)
            first = n;
        if (claiming) {
            m_claims.insert(candidate);
            if (advancing)
                first = n + 1;
        }
        return candidate;
    }
}

SdfPath USDPrimPathNames::find(const SdfPath& parent, const std::string& name, const IsTaken& isTaken)
{
    return search(parent, name, isTaken, false);
}

SdfPath USDPrimPathNames::claim(const SdfPath& parent, const std::string& name)
{
    return search(parent, name, IsTaken(), true);
}

void USDPrimPathNames::release(const SdfPath& path)
{
    if (m_claims.erase(path))
        lowerHintFor(path);
}

void USDPrimPathNames::lowerHintFor(const SdfPath& path)
{
    // The stage is asked last, only for a path numbered under a name of
    // this object below its hint: a prim's custom data is composed over
    // every arc of the prim, and a notice may name a prim of many arcs.
    if (!path.IsPrimPath() || m_claims.contains(path))
        return;
    const auto parent = m_hints.find(path.GetParentPath());
    if (parent == m_hints.end())
        return;
    // name_<decimal counter>, as the search writes it.
    const std::string name = path.GetName();
    const size_t separator = name.rfind('_');
    if (separator == std::string::npos || separator + 1 == name.size())
        return;
    const std::string digits = name.substr(separator + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })
        || (digits.size() > 1 && digits[0] == '0') || digits.size() > 19)
        return;
    const auto found = parent->second.find(name.substr(0, separator));
    if (found == parent->second.end())
        return;
    const unsigned long long counter = std::stoull(digits);
    if (counter < found->second && !isStageTaken(path))
        found->second = counter;
}

void USDPrimPathNames::onObjectsChanged(const UsdNotice::ObjectsChanged& notice, const TfWeakPtr<UsdStage>&)
{
    for (const SdfPath& resynced : notice.GetResyncedPaths()) {
        // Everything below a resynced prim may have changed: its names are
        // searched afresh from 0.
        for (auto it = m_hints.lower_bound(resynced); it != m_hints.end() && it->first.HasPrefix(resynced); ++it) {
            for (auto& [name, first] : it->second)
                first = 0;
        }
        lowerHintFor(resynced);
    }
    for (const SdfPath& changed : notice.GetChangedInfoOnlyPaths())
        lowerHintFor(changed.GetPrimPath());
}

} // namespace Ptv::SceneGraph
