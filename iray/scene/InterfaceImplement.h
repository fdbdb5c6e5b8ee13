#pragma once

// Reference counting and interface queries for the objects the program
// hands to the renderer SDK (callbacks, canvases, tiles, render targets).

#include "platform/rsdk/Interface.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Ptv::IRay {

namespace Detail {

/// The object seen as J when the id is that of J or of an interface J
/// derives from (through its `Base` chain), else null.
template<class J, class Self>
const rsdk::IInterface* findInterface(const Self* self, rsdk::Iid id)
{
    if (id == J::IID)
        return static_cast<const J*>(self);
    if constexpr (std::is_same_v<J, rsdk::IInterface>)
        return nullptr;
    else
        return findInterface<typename J::Base>(self, id);
}

} // namespace Detail

/// Implements the SDK interface I: the reference count starts at 1 and
/// the object deletes itself when it drops to 0; queries answer I, every
/// interface it derives from and the root interface.
template<class I>
class InterfaceImplement : public I
{
public:
    InterfaceImplement() = default;
    InterfaceImplement(const InterfaceImplement&) = delete;
    InterfaceImplement& operator=(const InterfaceImplement&) = delete;

    std::uint32_t retain() const override { return m_references.fetch_add(1) + 1; }
    std::uint32_t release() const override
    {
        const std::uint32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    const rsdk::IInterface* get_interface(rsdk::Iid id) const override
    {
        const rsdk::IInterface* found = Detail::findInterface<I>(this, id);
        if (found)
            retain();
        return found;
    }
    rsdk::IInterface* get_interface(rsdk::Iid id) override
    {
        return const_cast<rsdk::IInterface*>(std::as_const(*this).get_interface(id));
    }
    rsdk::Iid get_iid() const override { return I::IID; }

protected:
    ~InterfaceImplement() override = default;

private:
    mutable std::atomic<std::uint32_t> m_references{1};
};

/// The same for an object implementing two SDK interfaces at once; the
/// root interface is answered as I1.
template<class I1, class I2>
class InterfaceImplement2 : public I1, public I2
{
public:
    InterfaceImplement2() = default;
    InterfaceImplement2(const InterfaceImplement2&) = delete;
    InterfaceImplement2& operator=(const InterfaceImplement2&) = delete;

    std::uint32_t retain() const override { return m_references.fetch_add(1) + 1; }
    std::uint32_t release() const override
    {
        const std::uint32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    const rsdk::IInterface* get_interface(rsdk::Iid id) const override
    {
        const rsdk::IInterface* found = Detail::findInterface<I1>(static_cast<const I1*>(this), id);
        if (!found && id != rsdk::Iid::Interface)
            found = Detail::findInterface<I2>(static_cast<const I2*>(this), id);
        if (found)
            retain();
        return found;
    }
    rsdk::IInterface* get_interface(rsdk::Iid id) override
    {
        return const_cast<rsdk::IInterface*>(std::as_const(*this).get_interface(id));
    }
    rsdk::Iid get_iid() const override { return I1::IID; }

protected:
    ~InterfaceImplement2() override = default;

private:
    mutable std::atomic<std::uint32_t> m_references{1};
};

} // namespace Ptv::IRay
