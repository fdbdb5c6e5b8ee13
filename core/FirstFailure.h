#pragma once

#include <exception>
#include <utility>

namespace Ptv::Core {

/// Runs the calls of a walk over items, each of which may reach listeners
/// that throw, so that one call's exception cuts none of the others short:
/// every call is made, the first exception is kept, and `rethrow` hands it
/// to the walk's caller once the walk has ended (a mirror, a list or a
/// composition stays in step with what the walk was to do). The later
/// exceptions are dropped.
class FirstFailure
{
public:
    /// Makes the call; an exception it throws is kept when none is kept
    /// yet. Answers whether the call returned normally.
    template <typename Call>
    bool run(Call&& call)
    {
        try {
            std::forward<Call>(call)();
            return true;
        } catch (...) {
            if (!m_failure)
                m_failure = std::current_exception();
            return false;
        }
    }

    /// Rethrows the first exception kept, if any, and forgets it.
    void rethrow()
    {
        if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
            std::rethrow_exception(failure);
    }

    /// Whether an exception is kept.
    explicit operator bool() const { return bool(m_failure); }

private:
    std::exception_ptr m_failure;
};

} // namespace Ptv::Core
