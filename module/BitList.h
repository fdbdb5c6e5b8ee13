#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ptv::Module {

/// The packed payload of a list of bools: the bits in unsigned 32-bit
/// words, lowest bit first, and the bit count. The bits of the last word
/// beyond the count are always clear, so two lists are equal when their
/// counts and words are.
class BitList
{
public:
    BitList() = default;
    /// `count` bits, all set to `value`.
    BitList(std::size_t count, bool value);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool operator[](std::size_t i) const { return (m_words[i / 32] >> (i % 32)) & 1u; }
    void set(std::size_t i, bool value);
    void push_back(bool value);
    void reserve(std::size_t count) { m_words.reserve((count + 31) / 32); }
    /// Keeps the first `count` bits; new bits take `value`.
    void resize(std::size_t count, bool value = false);
    void clear();

    const std::vector<std::uint32_t>& words() const { return m_words; }

    friend bool operator==(const BitList&, const BitList&) = default;

private:
    std::vector<std::uint32_t> m_words;
    std::size_t m_count = 0;
};

} // namespace Ptv::Module
