#pragma once

#include <atomic>
#include <exception>
#include <mutex>

namespace Ptv::Core {

/// Base of process-wide objects built on first use.
///
/// Per type T there is one created flag and one instance pointer. The first
/// request creates the instance, once and whole: threads that ask while it
/// is being built wait for it and then get the built object (a request made
/// by the constructor itself, on the building thread, answers null). A
/// constructor that throws leaves no instance, and the next request builds
/// again. `destroy` deletes the instance; the flag stays set, so every
/// later request answers null.
template <typename T>
class Singleton
{
public:
    virtual ~Singleton() = default;

    /// Action 0 creates on first request and returns the instance; action 1
    /// destroys it and returns null; any other action returns the instance
    /// without creating it.
    static T* access(int action = 0)
    {
        State& state = shared();
        switch (action) {
        case 0: {
            if (state.phase.load(std::memory_order_acquire) == Built)
                return state.pointer.load(std::memory_order_acquire);
            // Recursive: a constructor that asks for its own type finds it
            // being built and answers null instead of waiting for itself.
            const std::lock_guard<std::recursive_mutex> lock(state.mutex);
            if (state.phase.load(std::memory_order_relaxed) == None) {
                state.phase.store(Building, std::memory_order_relaxed);
                struct Failed
                {
                    State& state;
                    int uncaught = std::uncaught_exceptions();
                    ~Failed()
                    {
                        if (std::uncaught_exceptions() > uncaught)
                            state.phase.store(None, std::memory_order_relaxed);
                    }
                } failed{state};
                T* made = new T();
                state.pointer.store(made, std::memory_order_release);
                state.phase.store(Built, std::memory_order_release);
            }
            return state.pointer.load(std::memory_order_acquire);
        }
        case 1: {
            const std::lock_guard<std::recursive_mutex> lock(state.mutex);
            if (state.phase.load(std::memory_order_relaxed) == Built) {
                if (T* doomed = state.pointer.exchange(nullptr, std::memory_order_acq_rel))
                    delete doomed;
            }
            return nullptr;
        }
        default:
            return state.pointer.load(std::memory_order_acquire);
        }
    }

    static T* instance() { return access(0); }
    static void destroy() { access(1); }

    /// Whether the first request has happened (also true after destroy).
    static bool isCreated() { return shared().phase.load(std::memory_order_acquire) != None; }

protected:
    Singleton() = default;

private:
    enum Phase : int { None, Building, Built };

    /// The flag, the pointer and the lock that makes the first request the
    /// only one to build; made once by a function-local static and kept
    /// until exit, for requests made while statics are destroyed.
    struct State
    {
        std::recursive_mutex mutex;
        std::atomic<int> phase{None};
        std::atomic<T*> pointer{nullptr};
    };
    static State& shared()
    {
        static State* const state = new State();
        return *state;
    }
};

} // namespace Ptv::Core
