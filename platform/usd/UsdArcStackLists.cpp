/*
 * Works out where an item of one record lands in the composed list without composing the stack.
 * `listsBefore` takes edit steps back to give the lists in the form `make` takes; `make` then
 * counts which records list each item and marks the copies hidden by stronger records.
 * `strongest`, `place` and `composed` answer from those tables alone, so a change to a list must
 * be carried into `sizes`, `hidden` and `listers` together.
 */
#include "platform/usd/UsdArcStackLists.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdCompositionWork.h"
#include "platform/usd/UsdLayerStack.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <unordered_set>

namespace Ptv::Usd::Detail {

template <class T>
std::unique_ptr<ArcStackLists<T>> ArcStackLists<T>::make(const LayerStack& stack, const SdfPath& path,
                                                         const SdfLayer* edited,
                                                         const std::array<std::vector<T>, 4>& lists)
{
    auto made = std::make_unique<ArcStackLists>();
    ArcStackLists& s = *made;
    std::unordered_set<const SdfLayer*> met;
    bool found = false;
    for (const SdfLayerRefPtr& layer : stack.layers) {
        const PrimSpecData* data = layer->GetPrimData(path);
        if (!data)
            continue;
        // Holds for every layer with a record here, not just the edited one: a second record of
        // the same layer ends the build.
        if (!met.insert(layer.get()).second)
            return nullptr;
        found = found || layer.get() == edited;
        const SdfListOp<T>& listOp = arcList(*data);
        Record record;
        record.layer = layer.get();
        record.isExplicit = listOp.IsExplicit();
        for (size_t list = 0; list < 4; ++list) {
            const auto each = [&](const auto& items) {
                countCompositionWork(items.size());
                record.sizes[list] = items.size();
                // The record is pushed after its lists are read, so `records.size()` is its own
                // index here. An item listed twice by record 1 gives {1: 2}. Deleted items count
                // too, since deleting an item also hides weaker copies.
                for (const T& item : items)
                    ++s.listers[item][s.records.size()];
            };
            if (layer.get() == edited)
                each(lists[list]);
            else
                each(listOf(listOp, typename Step::List(list)));
        }
        s.records.push_back(std::move(record));
    }
    if (!found)
        return nullptr;
    // Weaker records than the first explicit one stay in `records` and `listers` but add nothing
    // to the composed list: with record 1 of 4 explicit, `composing` is 2.
    s.composing = s.records.size();
    for (size_t r = 0; r < s.records.size(); ++r) {
        if (s.records[r].isExplicit) {
            s.composing = r + 1;
            break;
        }
    }
    for (size_t r = 0; r < s.records.size(); ++r) {
        Record& record = s.records[r];
        const SdfListOp<T>* listOp = record.layer == edited ? nullptr : &arcList(*record.layer->GetPrimData(path));
        for (const typename Step::List list : {Step::Explicit, Step::Prepended, Step::Appended}) {
            const auto each = [&](const auto& items) {
                size_t i = 0;
                for (const T& item : items) {
                    // An item the record itself lists twice is not hidden by that, as the test is
                    // strictly less. Deleted lists are left out of this pass because they put no
                    // item in the result.
                    if (s.strongest(item) < r)
                        record.hidden[list].push_back(i);
                    ++i;
                }
            };
            if (listOp)
                each(listOf(*listOp, list));
            else
                each(lists[list]);
        }
    }
    return made;
}

template <class T>
bool ArcStackLists<T>::listsBefore(const SdfListOp<T>& listOp, const std::vector<Step>& steps,
                                   std::array<std::vector<T>, 4>* lists)
{
    (*lists)[Step::Explicit].assign(listOp.GetExplicitItems().begin(), listOp.GetExplicitItems().end());
    (*lists)[Step::Prepended].assign(listOp.GetPrependedItems().begin(), listOp.GetPrependedItems().end());
    (*lists)[Step::Appended].assign(listOp.GetAppendedItems().begin(), listOp.GetAppendedItems().end());
    (*lists)[Step::Deleted].assign(listOp.GetDeletedItems().begin(), listOp.GetDeletedItems().end());
    // Each index holds for the list as it was at that step, hence last first. From [y], inserting
    // x at 0 and removing y at 1 leaves [x]; going back puts y in at 1, then erases x at 0. On
    // false the lists are left partly taken back.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        std::vector<T>& list = (*lists)[step->list];
        if (step->inserted) {
            if (step->index >= list.size() || !(list[step->index] == step->item))
                return false;
            list.erase(list.begin() + std::ptrdiff_t(step->index));
        } else {
            if (step->index > list.size())
                return false;
            list.insert(list.begin() + std::ptrdiff_t(step->index), step->item);
        }
    }
    return true;
}

template <class T>
const SdfListOp<T>& ArcStackLists<T>::arcList(const PrimSpecData& data)
{
    // The two fields differ in type, so the branch not taken must be discarded at compile time.
    if constexpr (std::is_same_v<T, SdfPayload>)
        return data.payloads;
    else
        return data.references;
}

template <class T>
const typename SdfListOp<T>::ItemList& ArcStackLists<T>::listOf(const SdfListOp<T>& listOp, typename Step::List list)
{
    return list == Step::Explicit ? listOp.GetExplicitItems()
        : list == Step::Prepended ? listOp.GetPrependedItems()
        : list == Step::Appended  ? listOp.GetAppendedItems()
                                  : listOp.GetDeletedItems();
}

template <class T>
size_t ArcStackLists<T>::strongest(const T& item) const
{
    // The map is ordered by record index, so its first key is the strongest record. An item whose
    // last listing goes must leave `listers` as well, since an empty map has no first key.
    const auto found = listers.find(item);
    return found == listers.end() ? SIZE_MAX : found->second.begin()->first;
}

template <class T>
size_t ArcStackLists<T>::place(size_t record, typename Step::List list, size_t index) const
{
    // Expects `record` below `composing`, and `index` counted among visible items. With heads of 2
    // and 1 and appended lists of 1 and 3 for records 0 and 1, record 0's appended item 0 lands at
    // 2 + 1 + 3 = 6, the last of 7.
    size_t at = index;
    if (list != Step::Appended) {
        for (size_t r = 0; r < record; ++r)
            at += records[r].head();
        return at;
    }
    for (size_t r = 0; r < composing; ++r)
        at += records[r].head() + (r > record ? records[r].visible(Step::Appended) : 0);
    return at;
}

template <class T>
size_t ArcStackLists<T>::composed() const
{
    size_t count = 0;
    for (size_t r = 0; r < composing; ++r)
        count += records[r].head() + records[r].visible(Step::Appended);
    return count;
}

template struct ArcStackLists<SdfReference>;
template struct ArcStackLists<SdfPayload>;

size_t sortedPositionsBefore(const std::vector<size_t>& positions, size_t at)
{
    return size_t(std::lower_bound(positions.begin(), positions.end(), at) - positions.begin());
}

void shiftSortedPositions(std::vector<size_t>& positions, size_t at, bool up)
{
    // Adding size_t(-1) wraps round to subtract one. From 4 on, {1, 4, 6} becomes {1, 5, 7} going
    // up and {1, 3, 5} going down; a position of 0 must not be moved down.
    for (auto position = positions.begin() + std::ptrdiff_t(sortedPositionsBefore(positions, at)); position != positions.end();
         ++position)
        *position += up ? 1 : size_t(-1);
}

} // namespace Ptv::Usd::Detail
