#include "mvxdatacontrol/params/ParametersListener.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <unordered_set>

#include "core/FirstFailure.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::ChildChangeList;
using Ptv::Data::ModificationItem;
using Ptv::MVXData::Content::Parameter;

namespace {

/// The parameter of the list whose identifier attribute the object is;
/// null for any other object.
Parameter* parameterOfIdentifier(const Ptv::Data::BaseObject* object, const Ptv::Data::BaseObject* list)
{
    // Pointer tests first: most changed objects are not a direct child of
    // a parameter of the list, and need no type test.
    Ptv::Data::BaseObject* parent = object ? object->parent() : nullptr;
    if (!parent || parent->parent() != list)
        return nullptr;
    auto* parameter = dynamic_cast<Parameter*>(parent);
    if (!parameter || object != &parameter->name)
        return nullptr;
    return parameter;
}

} // namespace

ParametersListener::ParametersListener(ParameterList* list)
    : m_list(list)
{
}

ParametersListener::~ParametersListener() = default;

ParametersListener* ParametersListener::getOrCreate(ParameterList* list)
{
    return Ptv::Data::findOrAttachListener<ParametersListener>(list, [list] { return new ParametersListener(list); });
}

ParametersListener* ParametersListener::find(const ParameterList* list)
{
    return Ptv::Data::findAttachedListener<ParametersListener>(list);
}

// ---- Look-up -----------------------------------------------------------------------

ParametersListener::ParameterBox ParametersListener::walkForParameter(const std::string& identifier) const
{
    const ParameterList* list = m_list.get();
    if (!list)
        return {};
    for (Parameter* parameter : list->items()) {
        if (parameter->name.value() == identifier)
            return ParameterBox(parameter);
    }
    return {};
}

namespace {

/// The parameter lists the running modification has changed so far (in
/// their items, or in the identifier of one of their parameters), read once
/// from its items for every listener: removing many nodes in one
/// modification asks for it from the listener of every node, each time
/// after more items.
struct RunningModificationScan
{
    std::uint64_t modification = 0;
    std::size_t scannedItems = 0;
    std::unordered_set<const Ptv::Data::BaseObject*> changedLists;

    /// Brings the scan in step with the context's items.
    void follow(const Ptv::Data::ModificationContext& context)
    {
        if (context.id() != modification) {
            modification = context.id();
            scannedItems = 0;
            changedLists.clear();
        }
        const auto& items = context.items();
        for (; scannedItems < items.size(); ++scannedItems) {
            const ModificationItem& item = items[scannedItems];
            if (!item.object)
                continue;
            if (item.type != ModificationItem::AttributeChanged) {
                changedLists.insert(item.object);
                continue;
            }
            // An identifier: its parameter's parent is the list.
            const Ptv::Data::BaseObject* parent = item.object->parent();
            const Ptv::Data::BaseObject* list = parent ? parent->parent() : nullptr;
            if (list && parameterOfIdentifier(item.object, list))
                changedLists.insert(list);
        }
    }
};

RunningModificationScan& runningModificationScan()
{
    thread_local RunningModificationScan scan;
    return scan;
}

} // namespace

bool ParametersListener::changedByRunningModification() const
{
    const Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current();
    if (!context)
        return false;
    RunningModificationScan& scan = runningModificationScan();
    scan.follow(*context);
    return scan.changedLists.contains(m_list.get());
}

void ParametersListener::dropIfEmpty(Entry& entry) const
{
    if (entry.receivers.empty() && entry.parameters.empty())
        m_entries.erase(entry);
}

void ParametersListener::rebuildIndex(const ParameterList& list) const
{
    m_entries.forEach([this](Entry& entry) {
        entry.parameters.clear();
        if (entry.receivers.empty())
            m_entries.erase(entry);
    });
    for (Parameter* parameter : list.items())
        m_entries.findOrAdd(parameter->name.value()).parameters.push_back(parameter);
    m_indexCount = list.size();
    m_indexValid = true;
}

ParametersListener::ParameterBox ParametersListener::findParameter(const std::string& identifier) const
{
    const ParameterList* list = m_list.get();
    if (!list)
        return {};
    // Changes not committed yet are not in the index.
    if (changedByRunningModification())
        return walkForParameter(identifier);
    // Changes made without history reach no listener: a count that differs
    // tells of them.
    if (!m_indexValid || m_indexCount != list->size())
        rebuildIndex(*list);
    const Entry* found = m_entries.find(identifier);
    if (!found || found->parameters.empty())
        return {};
    Parameter* parameter = found->parameters.front();
    if (parameter->parent() != list || parameter->name.value() != identifier) {
        m_indexValid = false;
        return walkForParameter(identifier);
    }
    return ParameterBox(parameter);
}

void ParametersListener::indexInserted(Parameter* parameter)
{
    auto& entries = m_entries.findOrAdd(parameter->name.value()).parameters;
    if (std::find(entries.begin(), entries.end(), parameter) != entries.end())
        return;
    entries.push_back(parameter);
    ++m_indexCount;
    if (entries.size() > 1) {
        const ParameterList* list = m_list.get();
        std::stable_sort(entries.begin(), entries.end(), [list](const Parameter* a, const Parameter* b) {
            return list->indexOf(a) < list->indexOf(b);
        });
    }
}

void ParametersListener::indexRemoved(const Parameter* parameter)
{
    Entry* found = m_entries.find(parameter->name.value());
    if (!found)
        return;
    auto& entries = found->parameters;
    const auto position = std::find(entries.begin(), entries.end(), parameter);
    if (position == entries.end())
        return;
    entries.erase(position);
    --m_indexCount;
    dropIfEmpty(*found);
}

void ParametersListener::followCommittedChanges(const Ptv::Data::DataMessage& message)
{
    if (!m_indexValid)
        return;
    const ParameterList* list = m_list.get();
    for (const ModificationItem* item : message.items) {
        if (!item)
            continue;
        if (item->object == list) {
            auto* parameter = dynamic_cast<Parameter*>(item->child);
            if (item->type == ModificationItem::Inserted && parameter && parameter->parent() == list) {
                indexInserted(parameter);
            } else if (item->type == ModificationItem::Removed && parameter) {
                indexRemoved(parameter);
            } else {
                // A move changes which of two namesakes comes first.
                m_indexValid = false;
                return;
            }
        } else if (item->type == ModificationItem::AttributeChanged && parameterOfIdentifier(item->object, list)) {
            m_indexValid = false;
            return;
        }
    }
}

// ---- Announcements ----------------------------------------------------------------------

void ParametersListener::addReceiver(const std::string& identifier, Receiver* receiver)
{
    if (!receiver)
        return;
    auto& receivers = m_entries.findOrAdd(identifier).receivers;
    if (std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
        receivers.push_back(receiver);
}

void ParametersListener::removeReceiver(const std::string& identifier, const Receiver* receiver)
{
    Entry* found = m_entries.find(identifier);
    if (!found)
        return;
    auto& receivers = found->receivers;
    receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
    dropIfEmpty(*found);
}

std::size_t ParametersListener::receiverCount(const std::string& identifier) const
{
    const Entry* found = m_entries.find(identifier);
    return found ? found->receivers.size() : 0;
}

void ParametersListener::announce(const ParameterBox& parameter, const std::string& identifier)
{
    const Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> alive(this);
    // A receiver's exception stops no later one, nor the signal: it leaves
    // at the end.
    Ptv::Core::FirstFailure failure;
    const Entry* found = m_entries.find(identifier);
    if (found && !found->receivers.empty()) {
        const auto& registered = found->receivers;
        if (registered.size() == 1) {
            // The usual case: one modifier per identifier, called at once.
            Receiver* receiver = registered.front();
            failure.run([&] { receiver->onParameterInserted(parameter, identifier); });
        } else {
            // A receiver may register or end registrations meanwhile: each
            // one still registered when its turn comes is called.
            const std::vector<Receiver*> receivers(registered.begin(), registered.end());
            for (Receiver* receiver : receivers) {
                if (!alive || !parameter)
                    return failure.rethrow();
                const Entry* current = m_entries.find(identifier);
                if (!current)
                    break;
                const auto& now = current->receivers;
                if (std::find(now.begin(), now.end(), receiver) != now.end())
                    failure.run([&] { receiver->onParameterInserted(parameter, identifier); });
            }
        }
    }
    if (alive && !parameterInserted.empty() && parameter) {
        ParameterBox box = parameter;
        failure.run([&] { parameterInserted(box, identifier); });
    }
    failure.rethrow();
}

void ParametersListener::onDataMessage(const Ptv::Data::DataMessage& message)
{
    ParameterList* list = m_list.get();
    if (!list || message.object.get() != list)
        return;
    followCommittedChanges(message);
    if (!message.has(Ptv::Data::MessageKind::ChildrenInserted))
        return;

    // The places of the inserted children in the list's new order: kept,
    // changed, inserted and moved-here runs hold places in it, removed and
    // moved-away runs none.
    std::vector<std::size_t> places;
    std::size_t place = 0;
    for (const ChildChangeList::Run& run : message.changes) {
        switch (run.type) {
        case ChildChangeList::Kept:
        case ChildChangeList::Modified:
            place += std::size_t(run.length);
            break;
        case ChildChangeList::Inserted:
            for (std::int32_t i = 0; i < run.length; ++i)
                places.push_back(place++);
            break;
        case ChildChangeList::MovedHere:
            ++place;
            break;
        default:
            break;
        }
    }
    // The objects at those places, reached from the nearer end of the list
    // (an append is found at once). They are gathered first and announced
    // afterwards, so that a receiver that edits the list cannot pull the
    // walk off its track.
    std::vector<ParameterBox> inserted;
    inserted.reserve(places.size());
    const std::size_t size = list->size();
    while (!places.empty() && places.back() >= size)
        places.pop_back();
    if (!places.empty() && places.front() >= size / 2) {
        auto element = list->end();
        std::size_t at = size;
        for (auto wanted = places.rbegin(); wanted != places.rend(); ++wanted) {
            for (; at > *wanted; --at)
                --element;
            if (auto* parameter = dynamic_cast<Parameter*>(*element))
                inserted.emplace_back(parameter);
        }
        std::reverse(inserted.begin(), inserted.end());
    } else {
        auto element = list->begin();
        std::size_t at = 0;
        for (const std::size_t wanted : places) {
            for (; at < wanted; ++at)
                ++element;
            if (auto* parameter = dynamic_cast<Parameter*>(*element))
                inserted.emplace_back(parameter);
        }
    }
    const Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> alive(this);
    Ptv::Core::FirstFailure failure;
    for (const ParameterBox& box : inserted) {
        // A receiver may have removed or deleted a later one meanwhile, or
        // the list with this listener.
        if (!alive || !m_list)
            break;
        Parameter* parameter = box.get();
        if (!parameter || parameter->parent() != list)
            continue;
        const std::string identifier = parameter->name.value();
        failure.run([&] { announce(box, identifier); });
    }
    failure.rethrow();
}

} // namespace Ptv::MVXDataControl
