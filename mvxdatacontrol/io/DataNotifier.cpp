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
    if (BaseObject* object = root.get())
        init(object, nullptr);
}

void DataNotifier::init(BaseObject* object, Ptv::Data::ModificationContext* context)
{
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

void DataNotifier::onDataMessage(const Ptv::Data::DataMessage& message)
{
    BaseObject* container = message.object.get();
    if (!container)
        return;
    bool unionChanged = false;
    for (const ModificationItem* item : message.items) {
        if (item->object != container)
            continue;
        // A child inserted and taken out again before delivery is no longer
        // in the container: it does not enter the tree.
        if (item->type == ModificationItem::Inserted && item->moved == 0 && item->child
            && item->child->parent() == container)
            init(item->child, message.context);
        else if (item->type == ModificationItem::AttributeChanged && container->isUnion())
            unionChanged = true;
    }
    // A child set into a union through a modification enters the tree like
    // an inserted one and gets its behaviours too (once, whatever number of
    // replacements the modification made).
    if (unionChanged) {
        if (BaseObject* child = static_cast<Ptv::Data::ContainerUnionBase*>(container)->child())
            init(child, message.context);
    }
}

} // namespace Ptv::MVXDataControl
