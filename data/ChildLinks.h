#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "data/SmallObjectPool.h"

namespace Ptv::Data {

class BaseObject;

/// The doubly linked sequence of a list's children: a two-word anchor in the
/// list and one node per child. Iterators stay valid through every change
/// but the removal of their own child, and follow a child moved to another
/// sequence (as those of std::list do). It keeps no count: its list does.
/// Lists are the commonest containers of a tree and most are empty, so the
/// anchor is the least a list must hold.
class ChildLinks
{
    struct Link
    {
        Link* prev;
        Link* next;
    };
    struct Node : Link
    {
        BaseObject* value;

        static void* operator new(std::size_t size) { return SmallObjectPool::allocateObject(size); }
        static void operator delete(void* block, std::size_t size) noexcept
        {
            SmallObjectPool::releaseObject(block, size);
        }
    };

public:
    template <bool Const>
    class Iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = BaseObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, BaseObject* const*, BaseObject**>;
        using reference = std::conditional_t<Const, BaseObject* const&, BaseObject*&>;

        Iterator() = default;
        /// An iterator converts to its constant form.
        template <bool OtherConst, typename = std::enable_if_t<Const || !OtherConst>>
        Iterator(const Iterator<OtherConst>& other)
            : m_link(other.m_link)
        {
        }

        reference operator*() const { return static_cast<Node*>(m_link)->value; }
        pointer operator->() const { return &static_cast<Node*>(m_link)->value; }
        Iterator& operator++()
        {
            m_link = m_link->next;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator copy = *this;
            m_link = m_link->next;
            return copy;
        }
        Iterator& operator--()
        {
            m_link = m_link->prev;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator copy = *this;
            m_link = m_link->prev;
            return copy;
        }
        template <bool OtherConst>
        bool operator==(const Iterator<OtherConst>& other) const
        {
            return m_link == other.m_link;
        }

    private:
        friend class ChildLinks;
        template <bool>
        friend class Iterator;
        explicit Iterator(Link* link)
            : m_link(link)
        {
        }
        Link* m_link = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    ChildLinks() { m_anchor.prev = m_anchor.next = &m_anchor; }
    ChildLinks(const ChildLinks&) = delete;
    ChildLinks& operator=(const ChildLinks&) = delete;
    /// Frees the nodes (not the children).
    ~ChildLinks() { clear(); }

    bool empty() const { return m_anchor.next == &m_anchor; }
    iterator begin() { return iterator(m_anchor.next); }
    iterator end() { return iterator(&m_anchor); }
    const_iterator begin() const { return const_iterator(m_anchor.next); }
    const_iterator end() const { return const_iterator(const_cast<Link*>(&m_anchor)); }
    BaseObject* front() const { return static_cast<Node*>(m_anchor.next)->value; }
    BaseObject* back() const { return static_cast<Node*>(m_anchor.prev)->value; }

    /// Inserts before the position; answers the new child's iterator.
    iterator insert(const_iterator before, BaseObject* value)
    {
        Node* node = new Node;
        node->value = value;
        hook(node, before.m_link);
        return iterator(node);
    }
    void push_back(BaseObject* value) { insert(end(), value); }
    /// Removes the position; answers the one after it.
    iterator erase(const_iterator position)
    {
        Link* link = position.m_link;
        Link* next = link->next;
        unhook(link);
        delete static_cast<Node*>(link);
        return iterator(next);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        while (first != last)
            first = erase(first);
        return iterator(last.m_link);
    }
    /// Moves the element of the source (which may be this sequence) before
    /// the position, without copying it.
    void splice(const_iterator before, ChildLinks&, const_iterator element)
    {
        Link* link = element.m_link;
        if (link == before.m_link || link->next == before.m_link)
            return;
        unhook(link);
        hook(link, before.m_link);
    }
    /// Exchanges the contents of two sequences.
    void swap(ChildLinks& other)
    {
        const bool wasEmpty = empty();
        const bool otherWasEmpty = other.empty();
        std::swap(m_anchor, other.m_anchor);
        anchorAgain(otherWasEmpty);
        other.anchorAgain(wasEmpty);
    }
    /// Frees every node.
    void clear()
    {
        Link* link = m_anchor.next;
        while (link != &m_anchor) {
            Link* next = link->next;
            delete static_cast<Node*>(link);
            link = next;
        }
        m_anchor.prev = m_anchor.next = &m_anchor;
    }

private:
    static void hook(Link* link, Link* before)
    {
        link->next = before;
        link->prev = before->prev;
        before->prev->next = link;
        before->prev = link;
    }
    static void unhook(Link* link)
    {
        link->prev->next = link->next;
        link->next->prev = link->prev;
    }
    /// Points the first and last nodes at this anchor (after a swap).
    void anchorAgain(bool isEmpty)
    {
        if (isEmpty) {
            m_anchor.prev = m_anchor.next = &m_anchor;
            return;
        }
        m_anchor.next->prev = &m_anchor;
        m_anchor.prev->next = &m_anchor;
    }

    Link m_anchor;
};

} // namespace Ptv::Data
