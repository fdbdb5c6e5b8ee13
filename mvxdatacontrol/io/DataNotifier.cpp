#include "mvxdatacontrol/io/DataNotifier.h"

#include <algorithm>
#include <array>

#include "data/BaseObject.h"
#include "data/BranchWalk.h"
#include "data/ContainerUnionBase.h"
#include "data/DataMessage.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::Data::ModificationItem;

DataNotifier::Functor::~Functor() = default;

void DataNotifier::Functor::attributeChanged(BaseObject*, Ptv::Data::ModificationContext*)
{
}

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
    // Arrivals nobody was told of (there was no functor) count as handed
    // over: the new functor sees only what arrives from now on.
    if (m_unwalked) {
        m_unwalked = false;
        if (m_bridge && m_root)
            setAnnouncedMarks(m_root.get());
    }
    m_functors.push_back(functor);
    updateKinds();
}

void DataNotifier::updateKinds()
{
    m_kinds = 0;
    for (const Functor* functor : m_functors)
        m_kinds |= functor->kinds();
}

void DataNotifier::removeFunctor(Functor* functor)
{
    const auto it = std::find(m_functors.begin(), m_functors.end(), functor);
    if (it != m_functors.end())
        m_functors.erase(it);
    updateKinds();
}

void DataNotifier::setRoot(const Ptv::Data::DataPointerBox<BaseObject>& root)
{
    delete m_bridge;
    m_bridge = nullptr;
    m_root = root;
    m_unwalked = false;
    BaseObject* object = root.get();
    if (!object)
        return;
    // One bridge on the root hears every change below it (a change travels
    // up as "something below changed" with its modification items): no
    // list or union of the tree carries a listener of its own.
    m_bridge = new RootBridge();
    m_bridge->connect(this, &DataNotifier::onDataMessage);
    object->addListener(*m_bridge);
    // Starting (again) hands the whole tree over; with no functor yet the
    // walk waits for the first one.
    if (m_functors.empty()) {
        m_unwalked = true;
        return;
    }
    clearAnnouncedMarks(object);
    init(object, nullptr);
}

void DataNotifier::setAnnouncedMarks(BaseObject* object)
{
    Ptv::Data::BranchWalk::preOrder(object, [](BaseObject* visited) {
        visited->setAnnounced(true);
        return true;
    });
}

void DataNotifier::clearAnnouncedMarks(BaseObject* object)
{
    Ptv::Data::BranchWalk::preOrder(object, [](BaseObject* visited) {
        visited->setAnnounced(false);
        return true;
    });
}

void DataNotifier::init(BaseObject* object, Ptv::Data::ModificationContext* context)
{
    Ptv::Data::BranchWalk::preOrder(object, [this, context](BaseObject* visited) {
        // Walked already: with its subtree.
        if (visited->isAnnounced())
            return false;
        visited->setAnnounced(true);
        // Most objects are attributes, which no functor takes: they are only
        // marked. Attributes have no children.
        const BaseObject::Kind kind = visited->kind();
        if (kind == BaseObject::Kind::Attribute && (m_kinds & Functor::kindBit(kind)) == 0)
            return false;
        if ((m_kinds & Functor::kindBit(kind)) != 0)
            handOver(visited, kind, context);
        return true;
    });
}

void DataNotifier::handOver(BaseObject* object, BaseObject::Kind kind, Ptv::Data::ModificationContext* context)
{
    // Functors may be added or removed by the functors themselves: walk a
    // copy of the list (on the stack for the usual handful: this runs for
    // every object of every package handed over).
    constexpr std::size_t inlineCount = 16;
    if (m_functors.size() <= inlineCount) {
        std::array<Functor*, inlineCount> functors;
        const std::size_t count = m_functors.size();
        std::copy(m_functors.begin(), m_functors.end(), functors.begin());
        for (std::size_t i = 0; i < count; ++i) {
            if (functors[i]->takes(kind))
                (*functors[i])(object, context);
        }
    } else {
        const std::vector<Functor*> functors = m_functors;
        for (Functor* functor : functors) {
            if (functor->takes(kind))
                (*functor)(object, context);
        }
    }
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

void DataNotifier::forgetDeparted(BaseObject* object)
{
    // Still (or again) in the tree when this is told: taken out and put
    // back, it kept its behaviours.
    if (!object || object->topmostAncestor() == m_root.get())
        return;
    // Told as gone: its behaviours heard it go, so that an arrival later (a
    // rollback of a modification that delivered its removal) hands it over
    // again.
    clearAnnouncedMarks(object);
}

void DataNotifier::onDataMessage(const Ptv::Data::DataMessage& message)
{
    if (m_functors.empty()) {
        m_unwalked = true;
        return;
    }
    // The root's message holds the items of every change below it; the
    // arrivals among them are the insertions into lists and the unions that
    // were set.
    const Ptv::Data::ContainerUnionBase* lastUnion = nullptr;
    const bool changesHeard = std::any_of(m_functors.begin(), m_functors.end(),
                                          [](const Functor* functor) { return functor->hearsChanges(); });
    const BaseObject* lastAttribute = nullptr;
    for (const ModificationItem* item : message.items) {
        if (item->type == ModificationItem::Inserted) {
            // Every arrival counts, moves included: an object that already
            // has its behaviours is skipped by its mark, one that was
            // inserted and moved on before delivery is taken where it is now.
            if (item->child)
                announce(item->child, message.context);
        } else if (item->type == ModificationItem::Removed) {
            forgetDeparted(item->child);
        } else if (item->type == ModificationItem::AttributeChanged && item->object && item->object->isUnion()) {
            // The child it held before, and the one set now: a child set
            // into a union through a modification enters the tree like an
            // inserted one and gets its behaviours too (once, whatever
            // number of replacements the modification made).
            forgetDeparted(item->child);
            const auto* unionObject = static_cast<const Ptv::Data::ContainerUnionBase*>(item->object);
            if (unionObject == lastUnion)
                continue;
            lastUnion = unionObject;
            if (BaseObject* child = unionObject->child())
                announce(child, message.context);
        } else if (changesHeard && item->type == ModificationItem::AttributeChanged && item->object) {
            // An attribute set several times in a row is told of once, with
            // its value now; one taken out of the tree is not told of.
            BaseObject* attribute = item->object;
            if (attribute == lastAttribute || attribute->topmostAncestor() != m_root.get())
                continue;
            lastAttribute = attribute;
            const std::vector<Functor*> functors = m_functors;
            for (Functor* functor : functors) {
                if (functor->hearsChanges())
                    functor->attributeChanged(attribute, message.context);
            }
        }
    }
}

} // namespace Ptv::MVXDataControl
