#pragma once

#include "platform/usd/TfToken.h"

#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd::Detail {

/// Distinct non-empty tokens in the order they were added (the child names
/// of a prim, the property order of a record): appending, erasing and the
/// membership test take constant time, so that removing many siblings one
/// by one stays linear. An erased token leaves an empty slot that iteration
/// passes over (unless it was the last); the slots are closed up once they
/// outnumber the tokens.
class OrderedTokenSet
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TfToken;
        using difference_type = std::ptrdiff_t;
        using pointer = const TfToken*;
        using reference = const TfToken&;

        const_iterator() = default;
        const_iterator(const TfToken* at, const TfToken* end)
            : m_at(at)
            , m_end(end)
        {
            skipHoles();
        }
        reference operator*() const { return *m_at; }
        pointer operator->() const { return m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            skipHoles();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }

    private:
        void skipHoles()
        {
            while (m_at != m_end && m_at->IsEmpty())
                ++m_at;
        }
        const TfToken* m_at = nullptr;
        const TfToken* m_end = nullptr;
    };

    /// Appends the token when it is not held; false when it was (or is
    /// empty).
    bool insert(const TfToken& token)
    {
        if (token.IsEmpty() || contains(token))
            return false;
        m_positions.emplace(token, m_slots.size());
        m_slots.push_back(token);
        ++m_count;
        return true;
    }
    /// Erases the token; false when it was not held.
    bool erase(const TfToken& token)
    {
        const auto found = m_positions.find(token);
        if (found == m_positions.end())
            return false;
        m_slots[found->second] = TfToken();
        m_positions.erase(found);
        --m_count;
        // The last slot is never empty, so that `back` takes constant time.
        while (!m_slots.empty() && m_slots.back().IsEmpty())
            m_slots.pop_back();
        if (m_slots.size() > 2 * m_count + 8)
            closeUp();
        return true;
    }
    bool contains(const TfToken& token) const { return m_positions.count(token) > 0; }
    /// The token added last of those held; empty when none is.
    const TfToken& back() const
    {
        static const TfToken none;
        return m_slots.empty() ? none : m_slots.back();
    }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear()
    {
        m_slots.clear();
        m_positions.clear();
        m_count = 0;
    }

    const_iterator begin() const { return const_iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    const_iterator end() const
    {
        const TfToken* last = m_slots.data() + m_slots.size();
        return const_iterator(last, last);
    }
    std::vector<TfToken> toVector() const { return std::vector<TfToken>(begin(), end()); }

private:
    void closeUp()
    {
        std::vector<TfToken> slots;
        slots.reserve(m_count);
        for (const TfToken& token : *this) {
            m_positions[token] = slots.size();
            slots.push_back(token);
        }
        m_slots = std::move(slots);
    }

    std::vector<TfToken> m_slots;
    std::unordered_map<TfToken, size_t, TfToken::HashFunctor> m_positions;
    size_t m_count = 0;
};

} // namespace Ptv::Usd::Detail
