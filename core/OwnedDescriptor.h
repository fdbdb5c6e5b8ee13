#pragma once

// A descriptor of the file door closed at the end of the scope that owns
// it, however that scope is left. Plain C++ over POSIX, as the door's
// sources are.

#include <utility>

namespace Ptv::Core {

/// Owns one open descriptor (or none: -1) and closes it when it goes, so
/// that a callback throwing through the scope holding it (a copy's call
/// before placing, a walk's visit) leaves no descriptor open.
class OwnedDescriptor
{
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : m_descriptor(other.release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
    ~OwnedDescriptor();

    /// The descriptor, -1 when none; it stays owned.
    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    /// Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_descriptor, -1); }
    /// Closes the descriptor owned (when one is) and owns `descriptor`.
    void reset(int descriptor = -1) noexcept;

private:
    int m_descriptor = -1;
};

} // namespace Ptv::Core
