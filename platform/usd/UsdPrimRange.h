#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdPrimFlags.h"

#include <iterator>
#include <memory>
#include <vector>

namespace Ptv::Usd {

class UsdStage;

/// A depth-first, pre-order walk of a prim and its descendants that pass a
/// predicate (a prim that fails is skipped with its subtree). Below an
/// instance proxy, instance proxies pass. The walk reads the stage as it
/// goes, so it follows edits made during it.
class UsdPrimRange
{
public:
    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = UsdPrim;
        using difference_type = std::ptrdiff_t;
        using pointer = const UsdPrim*;
        using reference = const UsdPrim&;

        iterator() = default;

        const UsdPrim& operator*() const { return m_current; }
        const UsdPrim* operator->() const { return &m_current; }
        iterator& operator++();
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_current == b.m_current; }
        friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }
        /// Skips the descendants of the current prim.
        void PruneChildren() { m_pruned = true; }

    private:
        friend class UsdPrimRange;
        struct Frame
        {
            SdfPath parent;
            std::vector<TfToken> names;
            size_t next = 0;
            Usd_PrimFlagsPredicate predicate;
        };

        void descend();
        void advance();

        UsdPrim m_current;
        std::shared_ptr<std::vector<Frame>> m_stack;
        Usd_PrimFlagsPredicate m_predicate;
        bool m_pruned = false;
    };
    using const_iterator = iterator;

    UsdPrimRange() = default;
    UsdPrimRange(const UsdPrim& start, const Usd_PrimFlagsPredicate& predicate = UsdPrimDefaultPredicate);
    /// The prims of a stage under its pseudo-root (not included).
    static UsdPrimRange Stage(const TfWeakPtr<UsdStage>& stage,
                              const Usd_PrimFlagsPredicate& predicate = UsdPrimDefaultPredicate);

    iterator begin() const;
    iterator end() const { return iterator(); }
    bool empty() const { return begin() == end(); }

private:
    UsdPrim m_start;
    Usd_PrimFlagsPredicate m_predicate = UsdPrimDefaultPredicate;
    bool m_skipStart = false;
};

} // namespace Ptv::Usd
