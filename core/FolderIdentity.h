#pragma once
// What tells a folder a call made from another put at its name since: plain
// C++ as the door's own headers are.

#include <cstdint>

namespace Ptv::Core {

/// The device, inode and birth time of a folder a call made, noted when it
/// made it: its take-back removes the folder at its name only while it is
/// that one. A new folder made at the name of a removed one may be given
/// its inode at once (tmpfs does); its birth time tells them apart where
/// the file system gives one, else device and inode alone are compared.
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    /// Whether the file system gave a birth time.
    bool born = false;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;

    /// Whether it was looked at (the default identity is no folder's).
    bool known() const { return device != 0 || inode != 0; }
    /// The one comparison of folder identities: device and inode, and the
    /// birth times where both have one.
    friend bool operator==(const FolderIdentity& a, const FolderIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode
            && (!a.born || !b.born || (a.bornSeconds == b.bornSeconds && a.bornNanoseconds == b.bornNanoseconds));
    }
};

} // namespace Ptv::Core
