#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace Ptv::Usd {

/// Base of reference-counted objects: `TfRefPtr` shares them, and a weak
/// pointer to a live one can be turned back into a `TfRefPtr`.
class TfRefBase : public std::enable_shared_from_this<TfRefBase>
{
public:
    virtual ~TfRefBase() = default;
};

/// A counted reference to a `TfRefBase` object; null by default.
template <class T>
class TfRefPtr
{
public:
    TfRefPtr() = default;
    TfRefPtr(std::nullptr_t) {}
    explicit TfRefPtr(std::shared_ptr<T> object)
        : m_object(std::move(object))
    {
    }
    template <class U>
    TfRefPtr(const TfRefPtr<U>& other)
        : m_object(other.GetShared())
    {
    }

    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    T* get() const { return m_object.get(); }
    explicit operator bool() const { return static_cast<bool>(m_object); }
    void Reset() { m_object.reset(); }
    void reset() { m_object.reset(); }
    const std::shared_ptr<T>& GetShared() const { return m_object; }

    friend bool operator==(const TfRefPtr& a, const TfRefPtr& b) { return a.m_object == b.m_object; }
    friend bool operator!=(const TfRefPtr& a, const TfRefPtr& b) { return a.m_object != b.m_object; }
    friend bool operator==(const TfRefPtr& a, std::nullptr_t) { return !a.m_object; }
    friend bool operator!=(const TfRefPtr& a, std::nullptr_t) { return static_cast<bool>(a.m_object); }

private:
    std::shared_ptr<T> m_object;
};

/// Creates a counted object.
template <class T, class... Args>
TfRefPtr<T> TfCreateRefPtr(Args&&... args)
{
    return TfRefPtr<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

} // namespace Ptv::Usd
