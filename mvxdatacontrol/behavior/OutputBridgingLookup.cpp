#include "mvxdatacontrol/behavior/OutputBridgingLookup.h"

#include <algorithm>
#include <any>
#include <unordered_set>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "data/ModificationItem.h"
#include "data/OwnedListenerBridge.h"
#include "mvxdata/content/OutputBridging.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::Data::BaseObject;
using Ptv::Data::DataMessage;
using Ptv::Data::ModificationContext;
using Ptv::Data::ModificationItem;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXData::Content::OutputBridgings;

OutputBridgingLookup::OutputBridgingLookup(OutputBridgings* list)
    : m_list(list)
{
}

OutputBridgingLookup::~OutputBridgingLookup()
{
    // Deleted where it listens: its entry is dropped as a dead one.
    delete m_watcher.get();
}

OutputBridging* OutputBridgingLookup::named(const std::string& identifier, const std::uint32_t* otherThan)
{
    OutputBridgings* list = follow();
    if (!list)
        return nullptr;
    const auto found = m_byIdentifier.find(identifier);
    if (found == m_byIdentifier.end())
        return nullptr;
    Entries& entries = found->second;
    dropDead(entries);
    OutputBridging* best = nullptr;
    std::int64_t bestIndex = -1;
    for (const Ptv::Data::DataPointerBox<OutputBridging>& entry : entries) {
        OutputBridging* bridging = entry.get();
        if (bridging->parent() != list || bridging->identifier.value() != identifier
            || (otherThan && bridging->uid.value() == *otherThan))
            continue;
        if (!best) {
            best = bridging;
            continue;
        }
        if (bestIndex < 0)
            bestIndex = list->indexOf(best);
        const std::int64_t index = list->indexOf(bridging);
        if (index < bestIndex) {
            best = bridging;
            bestIndex = index;
        }
    }
    return best;
}

std::vector<OutputBridging*> OutputBridgingLookup::withUid(std::uint32_t uid)
{
    std::vector<OutputBridging*> bridgings;
    OutputBridgings* list = follow();
    if (!list)
        return bridgings;
    const auto found = m_byUid.find(uid);
    if (found == m_byUid.end())
        return bridgings;
    Entries& entries = found->second;
    dropDead(entries);
    for (const Ptv::Data::DataPointerBox<OutputBridging>& entry : entries) {
        OutputBridging* bridging = entry.get();
        if (bridging->parent() == list && bridging->uid.value() == uid)
            bridgings.push_back(bridging);
    }
    if (bridgings.size() > 1) {
        std::sort(bridgings.begin(), bridgings.end(), [list](const OutputBridging* a, const OutputBridging* b) {
            return list->indexOf(a) < list->indexOf(b);
        });
        bridgings.erase(std::unique(bridgings.begin(), bridgings.end()), bridgings.end());
    }
    return bridgings;
}

OutputBridgings* OutputBridgingLookup::follow()
{
    OutputBridgings* list = m_list.get();
    if (!list)
        return nullptr;
    if (!m_watcher) {
        // Never watched, or the list dropped its listeners (it left the
        // tree for good): what changed meanwhile is unknown.
        auto* watcher = new Ptv::Data::OwnedListenerBridge<1, 153>;
        watcher->connect([this](const DataMessage& message) { onBridgingsChanged(message); });
        m_watcher.reset(watcher);
        list->addListener(*watcher);
        m_current = false;
    }
    if (m_current)
        catchUp(ModificationContext::current());
    // Stale entries are bounded: past twice what a reading left, the tables
    // are read again (after as many entries taken in since). A count other
    // than the one the items read lead to tells of bridgings put in or
    // taken out without history, or of a rollback (whose items nobody
    // reads): the tables are read again too.
    if (!m_current || m_entries > m_entryLimit || list->size() != m_expectedSize)
        rebuild(*list);
    return list;
}

void OutputBridgingLookup::rebuild(OutputBridgings& list)
{
    m_byIdentifier.clear();
    m_byUid.clear();
    m_entries = 0;
    for (OutputBridging* bridging : list.items())
        take(bridging);
    // What the running modification changed so far is read too: a rollback
    // brings back what stood before it.
    const ModificationContext* context = ModificationContext::current();
    m_modification = context ? context->id() : 0;
    m_itemsRead = 0;
    m_current = true;
    catchUp(context);
    m_expectedSize = list.size();
    m_entryLimit = 2 * m_entries + 64;
}

void OutputBridgingLookup::catchUp(const ModificationContext* context)
{
    // Between modifications the tables are as the last one left them.
    if (!context)
        return;
    // An undo or a redo records its items as a command does.
    if (context->id() != m_modification) {
        m_modification = context->id();
        m_itemsRead = 0;
    }
    const BaseObject* list = m_list.get();
    if (!list)
        return;
    const auto& items = context->items();
    for (; m_itemsRead < items.size(); ++m_itemsRead) {
        const ModificationItem& item = items[m_itemsRead];
        // A bridging removed stays under its values, and one changed is
        // kept under its former value as well: should the modification
        // roll back, they stand as before it.
        if ((item.type == ModificationItem::Inserted || item.type == ModificationItem::Removed)
            && item.object == list) {
            if (item.type == ModificationItem::Inserted)
                ++m_expectedSize;
            else
                --m_expectedSize;
            take(dynamic_cast<OutputBridging*>(item.child));
        } else if (item.type == ModificationItem::AttributeChanged && item.object) {
            BaseObject* element = item.object->parent();
            if (element && element->parent() == list) {
                auto* bridging = dynamic_cast<OutputBridging*>(element);
                take(bridging);
                takeFormer(bridging, item);
            } else if (element && !element->parent()) {
                // Out of any list when read: it may be one of this list
                // removed since, which a rollback brings back under the
                // value it had (no other entry need know it, when the
                // tables were read after its removal).
                takeFormer(dynamic_cast<OutputBridging*>(element), item);
            }
        }
    }
}

void OutputBridgingLookup::onBridgingsChanged(const DataMessage& message)
{
    if (!message.context)
        m_current = false;
    else if (m_current)
        catchUp(message.context);
}

void OutputBridgingLookup::take(OutputBridging* bridging)
{
    if (!bridging)
        return;
    add(m_byIdentifier[bridging->identifier.value()], bridging);
    add(m_byUid[bridging->uid.value()], bridging);
}

void OutputBridgingLookup::takeFormer(OutputBridging* bridging, const ModificationItem& item)
{
    if (!bridging)
        return;
    if (item.object == static_cast<BaseObject*>(&bridging->identifier)) {
        if (const auto* former = std::any_cast<std::string>(&item.oldValue))
            add(m_byIdentifier[*former], bridging);
    } else if (item.object == static_cast<BaseObject*>(&bridging->uid)) {
        if (const auto* former = std::any_cast<unsigned int>(&item.oldValue))
            add(m_byUid[*former], bridging);
    }
}

void OutputBridgingLookup::add(Entries& entries, OutputBridging* bridging)
{
    // Filed again at once (the same bridging taken twice in a row): kept
    // once. Other repeats are dropped by the next lookup under the key,
    // which reads every entry anyway: a key shared by thousands of
    // bridgings costs no search per bridging filed.
    if (!entries.empty() && entries.back().get() == bridging)
        return;
    entries.emplace_back(bridging);
    ++m_entries;
}

void OutputBridgingLookup::dropDead(Entries& entries)
{
    const std::size_t before = entries.size();
    if (before > 1 && before <= 8) {
        // A few: each against those kept before it.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < before; ++i) {
            OutputBridging* bridging = entries[i].get();
            bool repeated = !bridging;
            for (std::size_t k = 0; k < kept && !repeated; ++k)
                repeated = entries[k].get() == bridging;
            if (repeated)
                continue;
            if (kept != i)
                entries[kept] = entries[i];
            ++kept;
        }
        entries.erase(entries.begin() + std::ptrdiff_t(kept), entries.end());
    } else if (before > 8) {
        std::unordered_set<const OutputBridging*> seen;
        seen.reserve(before);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&seen](const auto& entry) { return !entry || !seen.insert(entry.get()).second; }),
                      entries.end());
    } else {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry; }),
                      entries.end());
    }
    m_entries -= before - entries.size();
}

} // namespace Ptv::MVXDataControl::Behavior
