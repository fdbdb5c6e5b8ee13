#include "module/BitList.h"

namespace Ptv::Module {

BitList::BitList(std::size_t count, bool value)
{
    resize(count, value);
}

void BitList::set(std::size_t i, bool value)
{
    const std::uint32_t mask = 1u << (i % 32);
    if (value)
        m_words[i / 32] |= mask;
    else
        m_words[i / 32] &= ~mask;
}

void BitList::push_back(bool value)
{
    if (m_count % 32 == 0)
        m_words.push_back(0);
    ++m_count;
    set(m_count - 1, value);
}

void BitList::resize(std::size_t count, bool value)
{
    if (count <= m_count) {
        m_words.resize((count + 31) / 32);
        m_count = count;
    } else {
        // Fill the rest of the last word, then whole words.
        while (m_count < count && m_count % 32 != 0)
            push_back(value);
        const std::size_t words = (count + 31) / 32;
        m_words.resize(words, value ? ~std::uint32_t(0) : 0);
        m_count = count;
    }
    if (m_count % 32 != 0)
        m_words.back() &= (1u << (m_count % 32)) - 1u;
}

void BitList::clear()
{
    m_words.clear();
    m_count = 0;
}

} // namespace Ptv::Module
