#pragma once

#include <cstdint>

namespace Ptv::IRay {

/// Told the bytes of every pixel buffer when it is built and when it goes.
/// One observer serves the process; it is called from the threads that
/// build and drop buffers.
class CanvasMemoryObserver
{
public:
    virtual ~CanvasMemoryObserver() = default;
    virtual void allocated(std::uint64_t bytes) = 0;
    virtual void released(std::uint64_t bytes) = 0;
};

/// Installs the observer (null for none); the caller keeps it alive until
/// the next call, which returns once no other thread still calls the
/// observer it replaces.
void setCanvasMemoryObserver(CanvasMemoryObserver* observer);
CanvasMemoryObserver* canvasMemoryObserver();

} // namespace Ptv::IRay
