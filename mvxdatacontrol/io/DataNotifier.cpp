#include "mvxdatacontrol/io/DataNotifier.h"

#include <algorithm>

#include "data/BaseObject.h"
#include "data/ContainerUnionBase.h"
#include "data/DataMessage.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::Data::ModificationItem;

DataNotifier::Functor::~Functor() = default;

DataNotifier::DataNotifier() = default;

DataNotifier::~DataNotifier()
{
    delete m_bridge;
    m_bridge = nullptr;
    for (Functor* functor : m_functors)
        delete functor;
    m_functors.clear();
}

void DataNotifier::addFunctor(Functor* functor)
{
    m_functors.push_back(functor);
}

void DataNotifier::removeFunctor(Functor* functor)
{
    const auto it = std::find(m_functors.begin(), m_functors.end(), functor);
    if (it != m_functors.end())
        m_functors.erase(it);
}

void DataNotifier::setRoot(const Ptv::Data::DataPointerBox<BaseObject>& root)
{
    delete m_bridge;
    m_bridge = new Ptv::Data::ListenerBridge<3, 8>();
    m_bridge->connect(this, &DataNotifier::onDataMessage);
    BaseObject* object = root.get();
    if (!object)
        return;
    // Starting (again) hands the whole tree over.
    clearAnnouncedMarks(object);
    init(object, nullptr);
}

void DataNotifier::clearAnnouncedMarks(BaseObject* object)
{
    object->setAnnounced(false);
    object->forEachChild([](BaseObject* child) {
        clearAnnouncedMarks(child);
        return false;
    });
}

void DataNotifier::init(BaseObject* object, Ptv::Data::ModificationContext* context)
{
    if (object->isAnnounced())
        return;
    object->setAnnounced(true);
    // Functors may be added or removed by the functors themselves: walk a
    // copy of the list.
    const std::vector<Functor*> functors = m_functors;
    for (Functor* functor : functors)
        (*functor)(object, context);
    if (m_bridge && (object->isList() || object->isUnion()))
        object->addListener(*m_bridge);
    object->forEachChild([this, context](BaseObject* child) {
        init(child, context);
        return false;
    });
}

void DataNotifier::announce(BaseObject* object, Ptv::Data::ModificationContext* context)
{
    while (!object->isAnnounced()) {
        BaseObject* topmost = nullptr;
        BaseObject* current = object;
        for (; current->parent(); current = current->parent()) {
            if (!current->isAnnounced())
                topmost = current;
        }
        // Detached (taken out again, or moved out of the tree): not entered.
        if (!current->isRoot() || !topmost)
            return;
        init(topmost, context);
    }
}

void DataNotifier::onDataMessage(const Ptv::Data::DataMessage& message)
{
    BaseObject* container = message.object.get();
    if (!container)
        return;
    bool unionChanged = false;
    for (const ModificationItem* item : message.items) {
        if (item->object != container)
            continue;
        // Every arrival counts, moves included: an object that already has
        // its behaviours is skipped by its mark, one that was inserted and
        // moved on before delivery is taken where it is now.
        if (item->type == ModificationItem::Inserted && item->child)
            announce(item->child, message.context);
        else if (item->type == ModificationItem::AttributeChanged && container->isUnion())
            unionChanged = true;
    }
    // A child set into a union through a modification enters the tree like
    // an inserted one and gets its behaviours too (once, whatever number of
    // replacements the modification made).
    if (unionChanged) {
        if (BaseObject* child = static_cast<Ptv::Data::ContainerUnionBase*>(container)->child())
            announce(child, message.context);
    }
}

} // namespace Ptv::MVXDataControl
