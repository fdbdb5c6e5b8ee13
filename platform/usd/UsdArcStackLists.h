#pragma once

// The lists of the records of a layer stack that compose a site's arcs of
// one kind, kept for the stepped road of the arc bookkeeping (library
// internal).

#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfSpecData.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::Usd {
class SdfLayer;
}

namespace Ptv::Usd::Detail {

struct LayerStack;

/// The lists of every record of a stack that composes a site's arcs of one
/// kind, kept while steps of their edits come, so that each step costs in
/// proportion to what it changes, whichever record it edits. Composing the
/// records weakest first, each taking out what it lists and putting its
/// prepended items in front and its appended ones at the back, gives
///   P0, P1, .., Pk, Ak, .., A1, A0
/// where Pr and Ar are the prepended and appended items of record r
/// (strongest first) that no stronger record lists; an explicit record e
/// puts its explicit items at Pe and ends the list (weaker records do not
/// compose). So an item shows where the strongest record listing it lists
/// it, and its copies in weaker records are hidden.
template <class T>
struct ArcStackLists
{
    using Step = ListOpStep<T>;
    struct Record
    {
        const SdfLayer* layer = nullptr;
        bool isExplicit = false;
        /// The sizes of its lists, by `Step::List`.
        std::array<size_t, 4> sizes{};
        /// The positions in its explicit, prepended and appended lists that
        /// hold items a stronger record lists, in order.
        std::array<std::vector<size_t>, 3> hidden;
        /// Where its explicit, prepended and appended lists hold each item,
        /// in order: made when first looked up while another record is
        /// edited, gone when the record is edited itself.
        std::unordered_map<T, std::vector<std::pair<typename Step::List, size_t>>, ListItemHasher<T>> copies;
        bool indexed = false;

        size_t visible(typename Step::List list) const { return sizes[list] - hidden[list].size(); }
        size_t head() const { return visible(isExplicit ? Step::Explicit : Step::Prepended); }
    };
    /// The stack's records at the site, strongest first.
    std::vector<Record> records;
    /// The records that compose: those down to the strongest explicit one.
    size_t composing = 0;
    /// For each item, how many times each record (by index) lists it in
    /// any of its four lists.
    std::unordered_map<T, std::map<size_t, size_t>, ListItemHasher<T>> listers;

    /// The lists of the stack's records at the path, the edited layer's as
    /// they were before the steps (`lists`, by `ListOpStep::List`); null
    /// when the edited layer has no record there or is in the stack twice.
    static std::unique_ptr<ArcStackLists> make(const LayerStack& stack, const SdfPath& path, const SdfLayer* edited,
                                               const std::array<std::vector<T>, 4>& lists);
    /// The record's lists before the steps: its lists now with the steps
    /// taken back, last first; false when they do not take back.
    static bool listsBefore(const SdfListOp<T>& listOp, const std::vector<Step>& steps,
                            std::array<std::vector<T>, 4>* lists);
    /// The list op of a record that this kind's steps edit.
    static const SdfListOp<T>& arcList(const PrimSpecData& data);
    /// One list of a list op, by `ListOpStep::List`.
    static const typename SdfListOp<T>::ItemList& listOf(const SdfListOp<T>& listOp, typename Step::List list);

    /// The strongest record listing the item, or SIZE_MAX.
    size_t strongest(const T& item) const;
    /// Where the visible item `index` of the record's list lands in the
    /// composed list.
    size_t place(size_t record, typename Step::List list, size_t index) const;
    /// How many items the stack composes.
    size_t composed() const;
};

/// How many of the sorted positions lie before `at`.
size_t sortedPositionsBefore(const std::vector<size_t>& positions, size_t at);
/// Moves the sorted positions from `at` on by one, up or down.
void shiftSortedPositions(std::vector<size_t>& positions, size_t at, bool up);

} // namespace Ptv::Usd::Detail
