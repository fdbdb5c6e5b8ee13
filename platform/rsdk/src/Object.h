#pragma once

// Reference counting and interface queries shared by every object of the
// stand-in.

#include "platform/rsdk/Interface.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace rsdk::impl {

/// Number of counted objects of the library alive now.
std::atomic<std::size_t>& liveObjects();

/// Implements the reference counting and the interface queries of I and of
/// every interface I derives from (through the `Base` chain). Counted
/// objects take part in `liveObjects`.
template<class I, bool Counted = true>
class Object : public I
{
public:
    Object()
    {
        if constexpr (Counted)
            liveObjects().fetch_add(1);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override
    {
        if constexpr (Counted)
            liveObjects().fetch_sub(1);
    }

    std::uint32_t retain() const override { return m_references.fetch_add(1) + 1; }
    std::uint32_t release() const override
    {
        const std::uint32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    const IInterface* get_interface(Iid id) const override
    {
        const IInterface* found = find<I>(id);
        if (found)
            retain();
        return found;
    }
    IInterface* get_interface(Iid id) override
    {
        return const_cast<IInterface*>(std::as_const(*this).get_interface(id));
    }
    Iid get_iid() const override { return I::IID; }

private:
    template<class J>
    const IInterface* find(Iid id) const
    {
        if (id == J::IID)
            return static_cast<const J*>(this);
        if constexpr (std::is_same_v<J, IInterface>)
            return nullptr;
        else
            return find<typename J::Base>(id);
    }

    mutable std::atomic<std::uint32_t> m_references{1};
};

/// A new reference of an object held elsewhere, as the type the caller
/// hands out.
template<class T>
T* retained(T* object)
{
    if (object)
        object->retain();
    return object;
}

} // namespace rsdk::impl
