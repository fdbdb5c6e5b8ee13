/*
 * Keeps the elements in a vector behind a shared pointer that may be null; null reads as size
 * zero. Non-const members that change or hand out elements go through mutableData(), which first
 * gives this array a buffer of its own, while clear() and swap() work on the pointer itself.
 * Overload choice follows constness, so even a plain read through a non-const array detaches it
 * from a shared buffer.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ptv::Usd {

/// An array value of USD: copies share one buffer until one of them is
/// written to through a non-const member, which then copies the buffer for
/// itself (copy on write). Const access never copies.
template <class T>
class VtArray
{
public:
    using value_type = T;
    using ElementType = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using size_type = size_t;
    using reference = T&;
    using const_reference = const T&;

    VtArray() = default;
    explicit VtArray(size_t n)
        : m_data(std::make_shared<std::vector<T>>(n))
    {
    }
    VtArray(size_t n, const T& value)
        : m_data(std::make_shared<std::vector<T>>(n, value))
    {
    }
    VtArray(std::initializer_list<T> values)
        : m_data(std::make_shared<std::vector<T>>(values))
    {
    }
    template <class It>
    VtArray(It first, It last)
        : m_data(std::make_shared<std::vector<T>>(first, last))
    {
    }

    size_t size() const { return m_data ? m_data->size() : 0; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return m_data ? m_data->capacity() : 0; }

    // The index must be below size(): nothing is checked here, and an array with a null pointer
    // has no element to refer to.
    const T& operator[](size_t i) const { return (*m_data)[i]; }
    T& operator[](size_t i) { return mutableData()[i]; }
    const T* cdata() const { return m_data ? m_data->data() : nullptr; }
    const T* data() const { return cdata(); }
    T* data() { return mutableData().data(); }
    const T& front() const { return m_data->front(); }
    const T& back() const { return m_data->back(); }
    T& front() { return mutableData().front(); }
    T& back() { return mutableData().back(); }

    // With no buffer, both ends come from the same static vector, so they compare equal and a loop
    // runs zero times.
    const_iterator cbegin() const { return m_data ? m_data->cbegin() : emptyVector().cbegin(); }
    const_iterator cend() const { return m_data ? m_data->cend() : emptyVector().cend(); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    // Whichever of begin() and end() runs first may replace the buffer; the other then finds it
    // unshared, so both iterators belong to one vector.
    iterator begin() { return mutableData().begin(); }
    iterator end() { return mutableData().end(); }

    void reserve(size_t n) { mutableData().reserve(n); }
    void resize(size_t n) { mutableData().resize(n); }
    void resize(size_t n, const T& value) { mutableData().resize(n, value); }
    void push_back(const T& value) { mutableData().push_back(value); }
    template <class... Args>
    void emplace_back(Args&&... args)
    {
        mutableData().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { mutableData().pop_back(); }
    void clear()
    {
        // A sole owner empties its vector in place; a sharer just lets go, which saves copying
        // elements only to discard them.
        if (m_data && m_data.use_count() == 1)
            m_data->clear();
        else
            m_data.reset();
    }
    void assign(size_t n, const T& value) { mutableData().assign(n, value); }
    template <class It>
    void assign(It first, It last)
    {
        mutableData().assign(first, last);
    }
    void assign(std::initializer_list<T> values) { mutableData().assign(values); }
    void swap(VtArray& other) { m_data.swap(other.m_data); }

    /// True when both share one buffer.
    bool IsIdentical(const VtArray& other) const { return m_data == other.m_data; }

    friend bool operator==(const VtArray& a, const VtArray& b)
    {
        if (a.m_data == b.m_data)
            return true;
        if (a.size() != b.size())
            return false;
        // The size test keeps a null pointer from being dereferenced: an array without a buffer
        // equals one whose buffer is empty.
        return a.size() == 0 || *a.m_data == *b.m_data;
    }
    friend bool operator!=(const VtArray& a, const VtArray& b) { return !(a == b); }

private:
    static const std::vector<T>& emptyVector()
    {
        static const std::vector<T> empty;
        return empty;
    }
    // Every write passes here. After b = a the count is 2, so b[0] = 5 copies the vector for b and
    // leaves a unchanged; a second write to b finds count 1 and copies nothing.
    std::vector<T>& mutableData()
    {
        if (!m_data)
            m_data = std::make_shared<std::vector<T>>();
        else if (m_data.use_count() > 1)
            m_data = std::make_shared<std::vector<T>>(*m_data);
        return *m_data;
    }

    std::shared_ptr<std::vector<T>> m_data;
};

template <class T>
std::ostream& operator<<(std::ostream& out, const VtArray<T>& array)
{
    out << '[';
    bool first = true;
    for (const T& value : array) {
        out << (first ? "" : ", ");
        if constexpr (std::is_same_v<T, std::string>)
            out << '"' << value << '"';
        else
            out << value;
        first = false;
    }
    return out << ']';
}

} // namespace Ptv::Usd
