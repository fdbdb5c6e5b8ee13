#include "mvxdatacontrol/behavior/NamedObjectWatch.h"

#include <utility>

#include "data/BaseObject.h"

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
    m_changed();
}

} // namespace Ptv::MVXDataControl::Behavior
