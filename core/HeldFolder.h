#pragma once

// A folder held open by the file door's saves and locks: one descriptor of
// it (O_PATH) for every save and lock of the process in it, found by
// device and inode in one table of the process. Internal to core/ (the
// door's sources alone include it); plain C++ over POSIX as they are.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Ptv::Core {

/// A folder held through a descriptor that only names it, shared by every
/// save (OutputFile) and lock (FileLock) of the process that holds the same
/// folder, and closed with the last of them. Each hold opens the folder
/// itself first and only then looks it up, so that a folder put at the same
/// name meanwhile is another entry.
class HeldFolder
{
public:
    HeldFolder(int descriptor, std::uint64_t device, std::uint64_t inode);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    /// The folder at the path (links and all); null with errno when it
    /// cannot be opened or is no folder.
    static std::shared_ptr<HeldFolder> hold(const std::string& path);
    /// The same for a resolved absolute path, opened from "/" one part at a
    /// time through no link (ELOOP or ENOTDIR where a link or no folder
    /// stands on the way).
    static std::shared_ptr<HeldFolder> holdResolved(const std::string& path);
    /// The same for the folder open at the descriptor (which stays the
    /// caller's).
    static std::shared_ptr<HeldFolder> hold(int folder);
    /// The folder open at the descriptor, which it takes (closed when the
    /// folder is held already, or on failure).
    static std::shared_ptr<HeldFolder> adopt(int descriptor);

    /// The descriptor (O_PATH), for the calls relative to the folder.
    int descriptor() const { return m_descriptor; }
    std::uint64_t device() const { return m_device; }
    std::uint64_t inode() const { return m_inode; }

    /// Counts the folder once against a bound: `take` is asked the first
    /// time (false: not counted, and the answer false), `giveBack` is
    /// called when the folder is let go, once counted.
    bool countOnce(bool (*take)(), void (*giveBack)());
    /// Held while a save of this process puts its file in place here: the
    /// saves of one process never cross each other's exchanges.
    std::mutex& placing() { return m_placing; }

private:
    int m_descriptor;
    std::uint64_t m_device;
    std::uint64_t m_inode;
    std::atomic<bool> m_counted{false};
    std::atomic<void (*)()> m_giveBack{nullptr};
    std::mutex m_placing;
};

} // namespace Ptv::Core
