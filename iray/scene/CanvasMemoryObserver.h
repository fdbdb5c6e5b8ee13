#pragma once

#include <cstdint>

namespace Ptv::IRay {

/// Told the bytes of every pixel buffer when it is built and when it goes.
/// One observer serves the process; it is called from the threads that
/// build and drop buffers. An exception it throws stops at its call and is
/// logged as an error: the buffer is built, or goes, all the same.
class CanvasMemoryObserver
{
public:
    virtual ~CanvasMemoryObserver() = default;
    virtual void allocated(std::uint64_t bytes) = 0;
    virtual void released(std::uint64_t bytes) = 0;
};

/// Installs the observer (null for none); the caller keeps it alive until
/// the next call, which returns once no other thread still calls the
/// observer it replaces (a call on this thread, an observer replacing
/// itself, ends later on this thread's stack) and answers true. It answers
/// false when another thread still calls the replaced observer and waiting
/// for it would close a cycle of waits (that thread waits, directly or
/// through others, for a callback under way on this one:
/// `Ptv::Core::CallsUnderWay`): that call ends after this thread's callback
/// returns, so the caller keeps the replaced observer alive until then and
/// may wait for it afterwards with `Ptv::Core::CallsUnderWay::waitForOthers`
/// on the observer's address.
bool setCanvasMemoryObserver(CanvasMemoryObserver* observer);
CanvasMemoryObserver* canvasMemoryObserver();

} // namespace Ptv::IRay
