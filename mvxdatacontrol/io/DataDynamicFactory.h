#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::MVXDataControl {

/// Notifier functor that gives every accepted object (`P::appliesTo`) a
/// behaviour of its own: a new P, initialised, attached to the object
/// (`P::attach(object, context)`), owned by the factory and deleted when the
/// object is about to be deleted (the factory's bridge hears kind 4) or when
/// the factory dies. An object has one behaviour at a time, however often it
/// is handed over. A behaviour class may also look at every object the
/// notifier offers (`P::offered(object, context)`, before the test), for
/// instance to take up a reference to an object that arrives after it.
template <typename P>
class DataDynamicFactory : public DataNotifier::Functor
{
public:
    using Initializer = std::function<void(P*)>;

    explicit DataDynamicFactory(Initializer initializer = {})
        : m_initializer(std::move(initializer))
    {
        m_bridge.connect(this, &DataDynamicFactory::onAboutToBeDeleted);
    }

    ~DataDynamicFactory() override
    {
        for (Entry& entry : m_entries) {
            Ptv::Data::BaseObject* object = entry.first.get();
            if (object && object->isAttachedToRoot())
                object->removeListener(&m_bridge);
            delete entry.second;
        }
    }

    DataDynamicFactory(const DataDynamicFactory&) = delete;
    DataDynamicFactory& operator=(const DataDynamicFactory&) = delete;

    void operator()(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context) override
    {
        if constexpr (requires { P::offered(object, context); })
            P::offered(object, context);
        if (!P::appliesTo(object))
            return;
        // An object handed over again while it has its behaviour (a second
        // walk of the tree) keeps that one: a second would do the same work
        // twice and outlive the first.
        if (findEntry(object))
            return;
        P* behaviour = new P();
        if (m_initializer)
            m_initializer(behaviour);
        behaviour->attach(object, context);
        object->addListener(m_bridge);
        m_entries.emplace_back(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(object), behaviour);
        m_index[object].push_back(std::prev(m_entries.end()));
    }

    /// Number of behaviours alive.
    std::size_t behaviourCount() const { return m_entries.size(); }
    /// The first behaviour created for the object, or null.
    P* behaviourOf(const Ptv::Data::BaseObject* object)
    {
        const auto found = findEntry(object);
        return found ? (*found)->second : nullptr;
    }

private:
    using Entry = std::pair<Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>, P*>;
    using EntryIterator = typename std::list<Entry>::iterator;

    /// The first entry (creation order) of the live object. Entries whose
    /// object died without a deletion message are left out of the index.
    std::optional<EntryIterator> findEntry(const Ptv::Data::BaseObject* object)
    {
        const auto slot = m_index.find(object);
        if (slot == m_index.end())
            return std::nullopt;
        std::vector<EntryIterator>& entries = slot->second;
        std::erase_if(entries, [object](const EntryIterator& entry) { return entry->first.get() != object; });
        if (entries.empty()) {
            m_index.erase(slot);
            return std::nullopt;
        }
        return entries.front();
    }

    void onAboutToBeDeleted(const Ptv::Data::DataMessage& message)
    {
        const Ptv::Data::BaseObject* object = message.object.get();
        if (!object)
            return;
        const auto slot = m_index.find(object);
        if (slot == m_index.end())
            return;
        // Every behaviour of the object goes with it.
        const std::vector<EntryIterator> entries = std::move(slot->second);
        m_index.erase(slot);
        std::vector<P*> doomed;
        for (const EntryIterator& entry : entries) {
            if (entry->first.get() != object)
                continue;
            doomed.push_back(entry->second);
            m_entries.erase(entry);
        }
        for (P* behaviour : doomed)
            delete behaviour;
    }

    Ptv::Data::ListenerBridge<3, Ptv::Data::MessageKind::AboutToBeDeleted> m_bridge;
    std::list<Entry> m_entries;
    std::unordered_map<const Ptv::Data::BaseObject*, std::vector<EntryIterator>> m_index;
    Initializer m_initializer;
};

} // namespace Ptv::MVXDataControl
