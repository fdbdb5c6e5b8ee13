#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Ptv::Data {

/// The value of a text attribute: one pointer, null for the empty text,
/// else to an immutable string with a reference count. A tree holds a great
/// many text attributes, most of them empty or holding one of a few names
/// (parameter names, filters, connection identifiers), so a short text is
/// shared with the last equal one assigned on the same thread: a table of
/// recent texts, one entry per hash slot, keeps them. Copies share the
/// string; an assignment replaces it (references to the old text answer
/// the old text until it dies with its last holder).
class SharedText
{
public:
    /// Texts longer than this are not looked for among the recent ones.
    static constexpr std::size_t LongestShared = 64;

    SharedText() = default;
    SharedText(const std::string& text) { assign(text); }
    SharedText(const SharedText& other) noexcept
        : m_block(other.m_block)
    {
        retain();
    }
    SharedText(SharedText&& other) noexcept
        : m_block(other.m_block)
    {
        other.m_block = nullptr;
    }
    ~SharedText() { release(); }

    SharedText& operator=(const SharedText& other) noexcept
    {
        SharedText copy(other);
        swap(copy);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        SharedText taken(std::move(other));
        swap(taken);
        return *this;
    }
    SharedText& operator=(const std::string& text)
    {
        assign(text);
        return *this;
    }

    const std::string& text() const { return m_block ? m_block->text : emptyText(); }
    bool isEmpty() const { return m_block == nullptr; }
    /// Whether both hold the same string object (not merely equal texts).
    bool sharesWith(const SharedText& other) const { return m_block == other.m_block; }

    void swap(SharedText& other) noexcept
    {
        Block* block = m_block;
        m_block = other.m_block;
        other.m_block = block;
    }

private:
    struct Block
    {
        explicit Block(const std::string& value)
            : text(value)
        {
        }
        std::atomic<std::uint32_t> references{1};
        const std::string text;
    };

    static const std::string& emptyText();
    /// Points at the text: none when empty, a recent equal one when short,
    /// else a new string. The text may belong to this object's own string.
    void assign(const std::string& text);
    void retain() const
    {
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
        m_block = nullptr;
    }

    Block* m_block = nullptr;
};

} // namespace Ptv::Data
