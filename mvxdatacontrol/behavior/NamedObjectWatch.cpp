#include "mvxdatacontrol/behavior/NamedObjectWatch.h"

#include <utility>

#include "data/BaseObject.h"
#include "data/ModificationItem.h"

namespace Ptv::MVXDataControl::Behavior {

NamedObjectWatch::NamedObjectWatch(std::function<void()> changed, Ptv::Data::ListenerPriority priority)
    : m_changed(std::move(changed))
    , m_listener(*this, priority)
{
}

NamedObjectWatch::~NamedObjectWatch()
{
    clear();
}

void NamedObjectWatch::watch(Ptv::Data::BaseObject* object)
{
    Ptv::Data::BaseObject* siblings = object ? object->parent() : nullptr;
    if (siblings == m_siblings.get() && siblings)
        return;
    clear();
    if (!siblings)
        return;
    siblings->addListener(m_listener);
    m_siblings.reset(siblings);
}

void NamedObjectWatch::follow(Ptv::Data::BaseObject* named)
{
    if (named && named->parent())
        watch(named);
    m_named.reset(named);
}

void NamedObjectWatch::clear()
{
    m_named.reset();
    if (Ptv::Data::BaseObject* siblings = m_siblings.get())
        siblings->removeListener(&m_listener);
    m_siblings.reset();
}

void NamedObjectWatch::onSiblingsChanged(const Ptv::Data::DataMessage& message)
{
    if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
        return;
    constexpr std::int32_t listChanges = Ptv::Data::MessageKind::ChildrenInserted
                                         | Ptv::Data::MessageKind::ChildrenRemoved | Ptv::Data::MessageKind::ChildMoved;
    if (!(message.kind & listChanges)) {
        // A change deeper in an item: only a change of one of an item's
        // own attributes (its identifier among them) may rename it, not an
        // edit of one of its lists.
        const Ptv::Data::BaseObject* siblings = m_siblings.get();
        bool own = false;
        for (const Ptv::Data::ModificationItem* item : message.items) {
            if (!item || !item->object || item->type != Ptv::Data::ModificationItem::AttributeChanged)
                continue;
            const Ptv::Data::BaseObject* owner = item->object->parent();
            own = own || (owner && owner->parent() == siblings);
        }
        if (!own)
            return;
    }
    m_changed();
}

} // namespace Ptv::MVXDataControl::Behavior
