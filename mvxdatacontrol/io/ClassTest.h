#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "data/BaseObject.h"

namespace Ptv::MVXDataControl {

/// Whether a data object is a T (the class itself or one derived from it),
/// with the answer of dynamic_cast, at the price of one dynamic_cast per
/// concrete class met: the answers are kept by the object's type record.
/// Meant for the tests run on every object of a tree (the behaviour
/// factories ask one per object and behaviour), where a failing
/// dynamic_cast walks the whole class hierarchy comparing type names.
/// Safe to use from several threads: each kept answer is one atomic word
/// that names its class, so a lost or overwritten answer only costs a new
/// dynamic_cast.
template <typename T>
class ClassTest
{
public:
    /// The object as a T, or null (also for a null object).
    static T* cast(Ptv::Data::BaseObject* object)
    {
        return const_cast<T*>(cast(static_cast<const Ptv::Data::BaseObject*>(object)));
    }

    static const T* cast(const Ptv::Data::BaseObject* object)
    {
        if (!object)
            return nullptr;
        // Answers are kept for an object that starts its complete object
        // (the usual single line of bases): given the type, that fixes the
        // way to a T. An object reached through another base of a class
        // with several object bases is always asked with dynamic_cast.
        if (dynamic_cast<const void*>(object) != static_cast<const void*>(object))
            return dynamic_cast<const T*>(object);
        // The dynamic type's record is bound to a name first: GCC 12 takes
        // typeid(*object) written straight inside reinterpret_cast, in a
        // template, for the static type.
        const std::type_info& dynamicType = typeid(*object);
        const auto type = reinterpret_cast<std::uintptr_t>(&dynamicType);
        const std::size_t first = slotOf(type);
        for (std::size_t probe = 0; probe < probes; ++probe) {
            const std::uintptr_t entry = s_answers[(first + probe) % slotCount].load(std::memory_order_relaxed);
            if ((entry & ~answerMask) != type)
                continue;
            switch (entry & answerMask) {
            case notDerived:
                return nullptr;
            case derivedInPlace:
                return static_cast<const T*>(object);
            default:
                return dynamic_cast<const T*>(object);
            }
        }
        return learn(object, type, first);
    }

    static bool test(const Ptv::Data::BaseObject* object) { return cast(object) != nullptr; }

private:
    // A type record is aligned to a pointer: its two low bits hold the
    // answer (0 marks an empty slot).
    static_assert(alignof(std::type_info) >= 4);
    static constexpr std::uintptr_t answerMask = 3;
    static constexpr std::uintptr_t notDerived = 1;
    /// A T whose address is the object's own (no pointer adjustment past
    /// the one static_cast makes): the usual case, answered without a cast.
    static constexpr std::uintptr_t derivedInPlace = 2;
    /// A T that starts elsewhere in the object: dynamic_cast answers every
    /// time.
    static constexpr std::uintptr_t derivedElsewhere = 3;

    static constexpr std::size_t slotBits = 6;
    static constexpr std::size_t slotCount = std::size_t(1) << slotBits;
    static constexpr std::size_t probes = 4;

    static std::size_t slotOf(std::uintptr_t type)
    {
        return std::size_t((std::uint64_t(type >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    }

    static const T* learn(const Ptv::Data::BaseObject* object, std::uintptr_t type, std::size_t first)
    {
        const T* found = dynamic_cast<const T*>(object);
        std::uintptr_t answer = notDerived;
        // In place when the T's own data-object base is the object: then,
        // and only then, static_cast reaches the T (the test upcasts, which
        // is always defined, rather than downcasting what may be another
        // base).
        if (found)
            answer = static_cast<const Ptv::Data::BaseObject*>(found) == object ? derivedInPlace : derivedElsewhere;
        // The first free slot of the probe run takes the answer; with none
        // free, the first one is overwritten.
        std::size_t slot = first % slotCount;
        for (std::size_t probe = 0; probe < probes; ++probe) {
            const std::size_t candidate = (first + probe) % slotCount;
            if (s_answers[candidate].load(std::memory_order_relaxed) == 0) {
                slot = candidate;
                break;
            }
        }
        s_answers[slot].store(type | answer, std::memory_order_relaxed);
        return found;
    }

    static inline std::array<std::atomic<std::uintptr_t>, slotCount> s_answers{};
};

} // namespace Ptv::MVXDataControl
