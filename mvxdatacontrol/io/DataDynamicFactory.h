#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
/// object is about to be deleted (the factory's bridge hears kind 4; an
/// object back in the tree when that is told keeps its behaviour) or when
/// the factory dies. An object has one behaviour at a time, however often it
/// is handed over. A behaviour class may also look at every object the
/// notifier offers (`P::offered(object, context)`, before the test), for
/// instance to take up a reference to an object that arrives after it.
/// A behaviour class that only looks at some kinds of object says so
/// (`P::objectKinds`, a `DataNotifier::Functor::KindMask` covering what
/// `offered` and `appliesTo` accept): objects of other kinds never reach it.
/// A behaviour class whose test depends on an attribute of the object names
/// the object an attribute change may concern (`P::concernedBy(attribute)`,
/// null for none): the factory then tests that object again after each
/// change: its behaviour, if any, is dropped (`P::detach()` first, when
/// declared) and a new one made when the test still holds, so that it
/// starts again from what the object is now. An object handed over again
/// keeps a behaviour the test still grants and loses one it no longer does.
/// Objects the test refuses then cost nothing, yet are still picked up when
/// they change. A behaviour whose `attach` throws (what it registers may
/// call listeners) is taken apart (`P::detach()` first, when declared) and
/// deleted, and the exception passes on.
template <typename P>
class DataDynamicFactory : public DataNotifier::Functor
{
public:
    using Initializer = std::function<void(P*)>;

    explicit DataDynamicFactory(Initializer initializer = {})
        : DataNotifier::Functor(DataNotifier::behaviourKinds<P>(), reconsiders)
        , m_initializer(std::move(initializer))
    {
        m_bridge.connect(this, &DataDynamicFactory::onAboutToBeDeleted);
    }

    ~DataDynamicFactory() override
    {
        // Behaviours go in the order they were made.
        std::vector<Slot*> slots;
        slots.reserve(m_slots.size());
        for (auto& entry : m_slots)
            slots.push_back(&entry.second);
        std::sort(slots.begin(), slots.end(), [](const Slot* a, const Slot* b) { return a->serial < b->serial; });
        for (Slot* slot : slots) {
            Ptv::Data::BaseObject* object = slot->object.get();
            if (object && object->isAttachedToRoot())
                object->removeListener(&m_bridge);
            delete slot->behaviour;
        }
        for (P* behaviour : m_orphans)
            delete behaviour;
    }

    DataDynamicFactory(const DataDynamicFactory&) = delete;
    DataDynamicFactory& operator=(const DataDynamicFactory&) = delete;

    void operator()(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context) override
    {
        if constexpr (requires { P::offered(object, context); })
            P::offered(object, context);
        // An object handed over again while it has its behaviour (a second
        // walk of the tree) keeps that one: a second would do the same work
        // twice and outlive the first.
        if constexpr (reconsiders)
            reconsider(object, context, false);
        else if (P::appliesTo(object) && !behaviourOf(object))
            make(object, context);
    }

    void attributeChanged(Ptv::Data::BaseObject* attribute, Ptv::Data::ModificationContext* context) override
    {
        if constexpr (reconsiders) {
            if (Ptv::Data::BaseObject* object = P::concernedBy(attribute))
                reconsider(object, context, true);
        }
    }

    /// Number of behaviours alive.
    std::size_t behaviourCount() const { return m_slots.size() + m_orphans.size(); }
    /// The behaviour of the live object, or null.
    P* behaviourOf(const Ptv::Data::BaseObject* object)
    {
        const auto found = m_slots.find(object);
        if (found == m_slots.end() || found->second.object.get() != object)
            return nullptr;
        return found->second.behaviour;
    }

private:
    static constexpr bool reconsiders = requires(Ptv::Data::BaseObject* attribute) { P::concernedBy(attribute); };

    /// Gives the object a behaviour as the test says now; after a change
    /// the one it had is made anew.
    void reconsider(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context, bool changed)
    {
        const bool applies = P::appliesTo(object);
        // An object with a behaviour carries the factory's listener: a
        // refused one without it has nothing to drop, and costs no lookup
        // (the usual case for most objects of a tree).
        if (!applies && !object->hasListener(&m_bridge))
            return;
        const bool has = behaviourOf(object) != nullptr;
        if (has && (changed || !applies))
            drop(object);
        else if (has)
            return;
        if (applies)
            make(object, context);
    }

    void drop(Ptv::Data::BaseObject* object)
    {
        const auto found = m_slots.find(object);
        P* behaviour = found->second.behaviour;
        m_slots.erase(found);
        object->removeListener(&m_bridge);
        if constexpr (requires { behaviour->detach(); })
            behaviour->detach();
        delete behaviour;
    }

    void make(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context)
    {
        // A behaviour whose attachment fails (a listener of what it
        // registers may throw) is taken apart as `drop` does, and the
        // exception passes on.
        auto made = std::make_unique<P>();
        if (m_initializer)
            m_initializer(made.get());
        try {
            made->attach(object, context);
        } catch (...) {
            if constexpr (requires { made->detach(); })
                made->detach();
            throw;
        }
        P* behaviour = made.release();
        object->addListener(m_bridge);
        Slot& slot = m_slots[object];
        // The address of an object that died without a deletion message:
        // its behaviour is kept (as one alive) until the factory goes.
        if (slot.behaviour)
            m_orphans.push_back(slot.behaviour);
        slot.object.reset(object);
        slot.behaviour = behaviour;
        slot.serial = m_nextSerial++;
    }

    /// The behaviour of one object; one map node per object keeps the
    /// bookkeeping small (a package can hold tens of thousands of them).
    struct Slot
    {
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> object;
        P* behaviour = nullptr;
        std::uint64_t serial = 0;
    };

    void onAboutToBeDeleted(const Ptv::Data::DataMessage& message)
    {
        const Ptv::Data::BaseObject* object = message.object.get();
        if (!object)
            return;
        const auto found = m_slots.find(object);
        if (found == m_slots.end())
            return;
        // Taken out and put back before its removal was told (a nested
        // edit that failed, a rollback): it was never deleted, and keeps
        // its behaviour.
        if (found->second.object.get() == object && object->isAttachedToRoot())
            return;
        P* behaviour = found->second.behaviour;
        const bool own = found->second.object.get() == object;
        m_slots.erase(found);
        // A slot left by a dead object at this address keeps its behaviour
        // until the factory goes.
        if (own)
            delete behaviour;
        else
            m_orphans.push_back(behaviour);
    }

    Ptv::Data::ListenerBridge<3, Ptv::Data::MessageKind::AboutToBeDeleted> m_bridge;
    std::unordered_map<const Ptv::Data::BaseObject*, Slot> m_slots;
    std::vector<P*> m_orphans;
    std::uint64_t m_nextSerial = 0;
    Initializer m_initializer;
};

} // namespace Ptv::MVXDataControl
