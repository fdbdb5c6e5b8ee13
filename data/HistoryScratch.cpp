#include "data/HistoryScratch.h"

#include <algorithm>

#include "data/BaseObject.h"
#include "data/BranchWalk.h"
#include "data/ContainerListBase.h"
#include "data/ContainerUnionBase.h"
#include "data/HistoryItems.h"
#include "data/ModificationContext.h"
#include "data/ObjectAccess.h"

namespace Ptv::Data {

HistoryScratch::Item::Item(BaseObject* target)
    : m_target(target)
{
}

HistoryScratch::Item::~Item() = default;

void HistoryScratch::Item::finalize(ModificationContext&) {}

void HistoryScratch::Item::prepareTakeBack(ModificationContext&) {}

bool HistoryScratch::Item::absorb(Item&)
{
    return false;
}

void HistoryScratch::Item::secedeShadows(BaseObject* object, ModificationContext&)
{
    BranchWalk::preOrder(object, [](BaseObject* each) {
        each->clearListeners();
        // Out of the tree for good: an undo that brings it back announces
        // it anew.
        each->setAnnounced(false);
        // Nothing is left to clear on an object without a pending message
        // (its listener table is gone); one with a message is in the
        // context's list already and is cleared with it.
        return true;
    });
}

void HistoryScratch::Item::secedeToldShadows(BaseObject* object)
{
    BranchWalk::preOrder(object, [](BaseObject* each) {
        const ListenerTable* table = Private::ObjectAccess::listeners(*each);
        // Without listeners nothing heard it go; with a message waiting, its
        // removal was not delivered yet.
        if (!table || table->entries.empty() || table->pending)
            return true;
        each->clearListeners();
        each->setAnnounced(false);
        return true;
    });
}

HistoryScratch::HistoryScratch() = default;
HistoryScratch::~HistoryScratch() = default;

void HistoryScratch::addItem(std::unique_ptr<Item> item)
{
    if (!item)
        return;
    if (m_items.size() > m_absorbFloor && m_items.back()->absorb(*item))
        return;
    m_items.push_back(std::move(item));
}

HistoryScratch::NestedMark HistoryScratch::beginNested()
{
    const NestedMark mark{m_items.size(), m_absorbFloor};
    m_absorbFloor = m_items.size();
    return mark;
}

void HistoryScratch::endNested(const NestedMark& mark)
{
    m_absorbFloor = std::min(mark.previousFloor, m_items.size());
}

std::shared_ptr<HistoryScratch> HistoryScratch::takeBackSince(const NestedMark& mark, ModificationContext& context)
{
    auto dropped = std::make_shared<HistoryScratch>();
    if (mark.size >= m_items.size())
        return dropped;
    // The nested items leave the list first, as in a rollback; the floor
    // stays at the mark, so that the inverse items are recorded apart from
    // what came before the nested edit.
    std::vector<std::unique_ptr<Item>> recorded(std::make_move_iterator(m_items.begin() + std::ptrdiff_t(mark.size)),
                                                std::make_move_iterator(m_items.end()));
    m_items.erase(m_items.begin() + std::ptrdiff_t(mark.size), m_items.end());
    m_absorbFloor = std::min(m_absorbFloor, m_items.size());
    prepareTakeBack(recorded, context);
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        (*it)->apply(context);
    recorded.clear();
    dropped->m_items.assign(std::make_move_iterator(m_items.begin() + std::ptrdiff_t(mark.size)),
                            std::make_move_iterator(m_items.end()));
    m_items.erase(m_items.begin() + std::ptrdiff_t(mark.size), m_items.end());
    return dropped;
}

void HistoryScratch::apply(ModificationContext& context)
{
    std::vector<Item*> toApply;
    toApply.reserve(m_items.size());
    for (const std::unique_ptr<Item>& item : m_items)
        toApply.push_back(item.get());
    for (auto it = toApply.rbegin(); it != toApply.rend(); ++it)
        (*it)->apply(context);
}

void HistoryScratch::rollback(ModificationContext& context)
{
    if (m_items.empty())
        return;
    // The recorded items leave the list first, so that none of them can
    // absorb the inverse items their application appends here.
    std::vector<std::unique_ptr<Item>> recorded;
    recorded.swap(m_items);
    prepareTakeBack(recorded, context);
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        (*it)->apply(context);
    recorded.clear();
}

void HistoryScratch::prepareTakeBack(const std::vector<std::unique_ptr<Item>>& items, ModificationContext& context)
{
    // All of them first: each holds what it took out of the tree until it
    // is applied.
    for (const std::unique_ptr<Item>& item : items)
        item->prepareTakeBack(context);
}

void HistoryScratch::finalize(ModificationContext& context)
{
    for (const std::unique_ptr<Item>& item : m_items)
        item->finalize(context);
}

void HistoryScratch::merge(HistoryScratch& other)
{
    std::size_t next = 0;
    while (next < other.m_items.size() && !m_items.empty() && m_items.back()->absorb(*other.m_items[next]))
        ++next;
    for (std::size_t i = next; i < other.m_items.size(); ++i)
        m_items.push_back(std::move(other.m_items[i]));
    other.m_items.clear();
}

template <typename T>
void HistoryScratch::recordAttribute(Attribute<T>& attribute)
{
    addItem(std::make_unique<Private::ItemAttribute<T>>(&attribute, attribute.value()));
}

#define PTV_DATA_RECORD_ATTRIBUTE(T) template void HistoryScratch::recordAttribute<T>(Attribute<T>&);
PTV_DATA_ATTRIBUTE_TYPES(PTV_DATA_RECORD_ATTRIBUTE)
#undef PTV_DATA_RECORD_ATTRIBUTE

namespace Private {

ItemListInsert::ItemListInsert(ContainerListBase* target, std::uint64_t index, std::uint64_t count)
    : Item(target)
    , m_index(index)
    , m_count(count)
{
}

void ItemListInsert::apply(ModificationContext& context)
{
    if (auto* list = static_cast<ContainerListBase*>(m_target.get()))
        list->eraseRange(context, m_index, m_count);
}

ItemListErase::ItemListErase(ContainerListBase* target, std::uint64_t index, std::vector<BaseObject*> objects)
    : Item(target)
    , m_index(index)
    , m_objects(std::move(objects))
{
}

ItemListErase::~ItemListErase()
{
    for (BaseObject* object : m_objects)
        delete object;
}

void ItemListErase::apply(ModificationContext& context)
{
    m_applied = true;
    auto* list = static_cast<ContainerListBase*>(m_target.get());
    if (!list)
        return;
    if (m_runs.empty()) {
        if (m_index > list->size())
            return;
        std::vector<BaseObject*> objects;
        objects.swap(m_objects);
        list->insertRange(context, m_index, objects);
        return;
    }
    // Newest run first, each as its own insertion: the same edits as the
    // separate items the runs were recorded as.
    std::size_t end = m_objects.size();
    std::vector<BaseObject*> objects;
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run) {
        const std::size_t first = end - std::size_t(run->count);
        if (run->index <= list->size() && m_objects[first]) {
            objects.assign(m_objects.begin() + std::ptrdiff_t(first), m_objects.begin() + std::ptrdiff_t(end));
            std::fill(m_objects.begin() + std::ptrdiff_t(first), m_objects.begin() + std::ptrdiff_t(end), nullptr);
            list->insertRange(context, run->index, objects);
        }
        end = first;
    }
}

void ItemListErase::finalize(ModificationContext& context)
{
    for (BaseObject* object : m_objects)
        secedeShadows(object, context);
}

void ItemListErase::prepareTakeBack(ModificationContext&)
{
    for (BaseObject* object : m_objects) {
        if (object)
            secedeToldShadows(object);
    }
}

bool ItemListErase::absorb(Item& other)
{
    auto* erase = dynamic_cast<ItemListErase*>(&other);
    if (!erase || erase == this || erase->target() != target() || !target())
        return false;
    // Both must still hold every child they removed.
    if (m_applied || erase->m_applied || m_objects.empty() || erase->m_objects.empty())
        return false;
    if (m_runs.empty())
        m_runs.push_back(Run{m_index, m_objects.size()});
    if (erase->m_runs.empty())
        m_runs.push_back(Run{erase->m_index, erase->m_objects.size()});
    else
        m_runs.insert(m_runs.end(), erase->m_runs.begin(), erase->m_runs.end());
    m_objects.insert(m_objects.end(), erase->m_objects.begin(), erase->m_objects.end());
    // The children are this item's now: the other one dies empty.
    erase->m_objects.clear();
    erase->m_runs.clear();
    return true;
}

ItemListMove::ItemListMove(ContainerListBase* target, std::uint64_t index, std::int32_t offset)
    : Item(target)
    , m_index(index)
    , m_offset(offset)
{
}

void ItemListMove::apply(ModificationContext& context)
{
    if (auto* list = static_cast<ContainerListBase*>(m_target.get()))
        list->move(context, m_index, m_offset);
}

bool ItemListMove::absorb(Item& other)
{
    // The newer move must start where this item expects the element, that is
    // move the same element again; the combined item then brings it straight
    // back. Moves of other elements must stay separate, or undo would put
    // the wrong element back.
    const auto* move = dynamic_cast<const ItemListMove*>(&other);
    if (!move || move->target() != target())
        return false;
    if (std::int64_t(move->m_index) + move->m_offset != std::int64_t(m_index))
        return false;
    m_index = move->m_index;
    m_offset += move->m_offset;
    return true;
}

ItemListLongMove::ItemListLongMove(ContainerListBase* target, std::uint64_t returnIndex, std::uint64_t elementIndex,
                                   ContainerListBase* other)
    : Item(target)
    , m_returnIndex(returnIndex)
    , m_elementIndex(elementIndex)
    , m_other(other)
{
}

void ItemListLongMove::apply(ModificationContext& context)
{
    auto* list = static_cast<ContainerListBase*>(m_target.get());
    auto* other = static_cast<ContainerListBase*>(m_other.get());
    if (list && other)
        ContainerListBase::moveToList(context, *other, m_elementIndex, *list, m_returnIndex);
}

ItemUnion::ItemUnion(ContainerUnionBase* target, BaseObject* oldChild)
    : Item(target)
    , m_oldChild(oldChild)
{
}

ItemUnion::~ItemUnion()
{
    delete m_oldChild;
}

void ItemUnion::apply(ModificationContext& context)
{
    auto* container = static_cast<ContainerUnionBase*>(m_target.get());
    if (!container)
        return;
    BaseObject* child = m_oldChild;
    m_oldChild = nullptr;
    container->set(context, child);
}

void ItemUnion::finalize(ModificationContext& context)
{
    if (m_oldChild)
        secedeShadows(m_oldChild, context);
}

void ItemUnion::prepareTakeBack(ModificationContext&)
{
    if (m_oldChild)
        secedeToldShadows(m_oldChild);
}

} // namespace Private
} // namespace Ptv::Data
