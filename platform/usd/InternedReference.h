#pragma once

// Counted references to the entries of an interning table (library
// internal): tokens hold the entries of their texts, paths their nodes.

#include <atomic>
#include <cstdint>

namespace Ptv::Usd::Detail {

/// The count of the references to an entry of an interning table. A new
/// entry starts with the reference of the one who asked for it.
struct InternedCount
{
    mutable std::atomic<uint32_t> refs{1};
    /// Entries kept for the whole process are not counted.
    bool immortal = false;
};

/// A counted reference to an entry of an interning table. Every reference
/// but the last goes without a lock; the last goes through `releaseLast`,
/// which takes the table's lock (a lookup may hand out a new reference
/// meanwhile) and frees the entry when it still is the last.
template <class Entry, void (*releaseLast)(const Entry*)>
class InternedReference
{
public:
    InternedReference() = default;
    /// A reference that takes over one counted for it already.
    static InternedReference adopt(const Entry* entry)
    {
        InternedReference reference;
        reference.m_entry = entry;
        return reference;
    }
    /// A new reference to the entry.
    explicit InternedReference(const Entry* entry)
        : m_entry(entry)
    {
        retain(m_entry);
    }
    InternedReference(const InternedReference& other)
        : m_entry(other.m_entry)
    {
        retain(m_entry);
    }
    InternedReference(InternedReference&& other) noexcept
        : m_entry(other.m_entry)
    {
        other.m_entry = nullptr;
    }
    InternedReference& operator=(const InternedReference& other)
    {
        retain(other.m_entry);
        release(m_entry);
        m_entry = other.m_entry;
        return *this;
    }
    InternedReference& operator=(InternedReference&& other) noexcept
    {
        if (this != &other) {
            release(m_entry);
            m_entry = other.m_entry;
            other.m_entry = nullptr;
        }
        return *this;
    }
    ~InternedReference() { release(m_entry); }

    const Entry* get() const { return m_entry; }

private:
    static void retain(const Entry* entry)
    {
        if (entry && !entry->immortal)
            entry->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(const Entry* entry)
    {
        if (!entry || entry->immortal)
            return;
        uint32_t count = entry->refs.load(std::memory_order_relaxed);
        while (count > 1) {
            if (entry->refs.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                  std::memory_order_relaxed))
                return;
        }
        releaseLast(entry);
    }

    const Entry* m_entry = nullptr;
};

} // namespace Ptv::Usd::Detail
