#pragma once

#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfWeakBase.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace Ptv::Usd {

/// A pointer to a `TfWeakBase` object that knows when the object died.
/// Dereferencing an expired pointer is the caller's error; test it first.
template <class T>
class TfWeakPtr
{
public:
    TfWeakPtr() = default;
    TfWeakPtr(std::nullptr_t) {}
    TfWeakPtr(T* object)
        : m_object(object)
    {
        if (object)
            m_alive = static_cast<const TfWeakBase*>(object)->GetLivenessRecord();
    }
    TfWeakPtr(const TfRefPtr<T>& object)
        : TfWeakPtr(object.get())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TfWeakPtr(const TfWeakPtr<U>& other)
        : m_object(other.m_object)
        , m_alive(other.m_alive)
    {
    }

    bool IsExpired() const { return !m_alive || !m_alive->load(); }
    /// The object, or null when it died.
    T* operator->() const { return IsExpired() ? nullptr : m_object; }
    T& operator*() const { return *operator->(); }
    T* get() const { return operator->(); }
    explicit operator bool() const { return !IsExpired(); }
    /// The identity of the object the pointer was made from, live or not:
    /// its liveness record, which no later object shares while a weak
    /// pointer holds it (an object made at the same address has another);
    /// null for a null pointer.
    const void* GetUniqueIdentifier() const { return m_alive.get(); }
    /// The liveness record of that object; holding it keeps the identity
    /// from being taken by another object.
    const std::shared_ptr<std::atomic<bool>>& GetLivenessRecord() const { return m_alive; }

    /// A counted reference to the object when it is alive and counted.
    TfRefPtr<T> Lock() const
    {
        if (IsExpired())
            return TfRefPtr<T>();
        if constexpr (std::is_base_of_v<TfRefBase, T>) {
            std::shared_ptr<TfRefBase> shared = static_cast<TfRefBase*>(m_object)->weak_from_this().lock();
            return TfRefPtr<T>(std::static_pointer_cast<T>(shared));
        } else {
            return TfRefPtr<T>();
        }
    }

    friend bool operator==(const TfWeakPtr& a, const TfWeakPtr& b) { return a.get() == b.get(); }
    friend bool operator!=(const TfWeakPtr& a, const TfWeakPtr& b) { return !(a == b); }
    friend bool operator==(const TfWeakPtr& a, std::nullptr_t) { return a.IsExpired(); }
    friend bool operator!=(const TfWeakPtr& a, std::nullptr_t) { return !a.IsExpired(); }

private:
    template <class U>
    friend class TfWeakPtr;

    T* m_object = nullptr;
    std::shared_ptr<std::atomic<bool>> m_alive;
};

/// A weak pointer to the object.
template <class T>
TfWeakPtr<T> TfCreateWeakPtr(T* object)
{
    return TfWeakPtr<T>(object);
}

} // namespace Ptv::Usd
