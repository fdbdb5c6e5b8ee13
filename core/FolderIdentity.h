#pragma once
// What tells a folder a call made from another put at its name since: plain
// C++ as the door's own headers are.

#include <algorithm>
#include <array>
#include <cstdint>

namespace Ptv::Core {

/// The device, inode, birth time and handle of a folder a call made, noted
/// when it made it: its take-back removes the folder at its name only while
/// it is that one. A new folder made at the name of a removed one may be
/// given its inode at once (ext4 does), and its birth time too where the
/// file system's clock moves in ticks; the handle the file system gives
/// (which holds the generation it gives each new use of an inode) tells them
/// apart where it gives one, the birth time where it gives one, else device
/// and inode alone are compared.
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    /// Whether the file system gave a birth time.
    bool born = false;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;
    /// The file system's handle of the folder (none when its size is 0).
    std::int32_t handleType = 0;
    std::uint32_t handleSize = 0;
    std::array<unsigned char, 128> handle{};

    /// Whether it was looked at (the default identity is no folder's).
    bool known() const { return device != 0 || inode != 0; }
    /// The one comparison of folder identities: device and inode, and the
    /// birth times and the handles where both have one.
    friend bool operator==(const FolderIdentity& a, const FolderIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode
            && (!a.born || !b.born || (a.bornSeconds == b.bornSeconds && a.bornNanoseconds == b.bornNanoseconds))
            && (a.handleSize == 0 || b.handleSize == 0
                || (a.handleType == b.handleType && a.handleSize == b.handleSize
                    && std::equal(a.handle.begin(), a.handle.begin() + a.handleSize, b.handle.begin())));
    }
};

} // namespace Ptv::Core
