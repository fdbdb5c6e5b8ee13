#pragma once

#include "core/FirstFailure.h"

#include <optional>
#include <type_traits>

#include <boost/signals2/expired_slot.hpp>

namespace Ptv::Core {

/// The combiner of our boost::signals2 signals: every slot is called, also
/// past one that throws, and the first exception reaches the emitter's
/// caller once the last slot has returned (the walk of `FirstFailure`, as
/// our other emitters do). A slot whose tracked object went meanwhile is
/// skipped, as boost's own combiner does. A signal with a value answers the
/// last value a slot gave, or none.
template <typename Result>
class EverySlotCombiner
{
public:
    using result_type = std::conditional_t<std::is_void_v<Result>, void, std::optional<Result>>;

    template <typename Iterator>
    result_type operator()(Iterator first, Iterator last) const
    {
        FirstFailure failure;
        [[maybe_unused]] std::conditional_t<std::is_void_v<Result>, bool, result_type> value{};
        for (; first != last; ++first)
            failure.run([&] {
                try {
                    if constexpr (std::is_void_v<Result>)
                        *first;
                    else
                        value = *first;
                } catch (const boost::signals2::expired_slot&) {
                }
            });
        failure.rethrow();
        if constexpr (!std::is_void_v<Result>)
            return value;
    }
};

} // namespace Ptv::Core
