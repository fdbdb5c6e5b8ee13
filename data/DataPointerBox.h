#pragma once

#include <type_traits>

#include "data/SecuredObject.h"

namespace Ptv::Data {

/// Tracked, non-owning pointer to a `SecuredObject` descendant T. It reads
/// null once its object has been destroyed. Copying links a new box to the
/// same object; boxes convert to boxes of a base type.
template <typename T>
class DataPointerBox : public DataPointerBoxBase
{
    using Mutable = std::remove_const_t<T>;

public:
    DataPointerBox() = default;
    DataPointerBox(std::nullptr_t) {} // NOLINT(google-explicit-constructor)
    DataPointerBox(T* object) // NOLINT(google-explicit-constructor)
        : DataPointerBoxBase(toSecured(object))
    {
    }
    template <typename U>
        requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
    DataPointerBox(const DataPointerBox<U>& other) // NOLINT(google-explicit-constructor)
        : DataPointerBoxBase(toSecured(other.get()))
    {
    }

    DataPointerBox& operator=(T* object)
    {
        reset(toSecured(object));
        return *this;
    }

    T* get() const { return static_cast<T*>(static_cast<Mutable*>(securedTarget())); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); } // NOLINT(google-explicit-constructor)

    /// The target as U when it is one (dynamic cast), else null.
    template <typename U>
    U* as() const
    {
        return dynamic_cast<U*>(get());
    }

    /// A box of another type on the same target when it is a U, else empty.
    template <typename U>
    DataPointerBox<U> dynamicCast() const
    {
        return DataPointerBox<U>(dynamic_cast<U*>(get()));
    }

    template <typename U>
    bool operator==(const DataPointerBox<U>& other) const
    {
        return get() == other.get();
    }
    template <typename U>
    bool operator==(const U* other) const
    {
        return get() == other;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    static SecuredObject* toSecured(T* object) { return const_cast<Mutable*>(object); }
};

} // namespace Ptv::Data
