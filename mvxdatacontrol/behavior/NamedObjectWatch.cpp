#include "mvxdatacontrol/behavior/NamedObjectWatch.h"

#include <utility>

#include "data/BaseObject.h"
#include "data/ModificationItem.h"

namespace Ptv::MVXDataControl::Behavior {

NamedObjectWatch::NamedObjectWatch(std::function<void()> changed)
    : m_changed(std::move(changed))
{
    m_listener.connect(this, &NamedObjectWatch::onSiblingsChanged);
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

void NamedObjectWatch::clear()
{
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
        // A change deeper in an item: only one of an item's own attributes
        // (its identifier among them) may rename it.
        const Ptv::Data::BaseObject* siblings = m_siblings.get();
        bool own = false;
        for (const Ptv::Data::ModificationItem* item : message.items) {
            const Ptv::Data::BaseObject* owner = item && item->object ? item->object->parent() : nullptr;
            own = own || (owner && owner->parent() == siblings);
        }
        if (!own)
            return;
    }
    m_changed();
}

} // namespace Ptv::MVXDataControl::Behavior
