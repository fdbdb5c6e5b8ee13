#include "image/plugins/PhotoshopResources.h"

#include <algorithm>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

bool PhotoshopResources::walk(FileBytes& bytes, std::uint64_t at, std::uint64_t end,
                              const std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)>& block)
{
    while (at < end) {
        // FreeImage takes a block where it finds the signature, looking for
        // it 4 bytes at a time; it reads those 4 bytes past the section's
        // end too.
        std::uint64_t signature = 0, id = 0, nameLength = 0, length = 0;
        if (end - at < 4 || !bytes.number(at, 4, true, signature))
            return false;
        if (signature != Signature) {
            at += 4;
            continue;
        }
        if (end - at < 12 || !bytes.number(at + 4, 2, true, id) || !bytes.number(at + 6, 1, true, nameLength))
            return false;
        const std::uint64_t name = (nameLength + 2) / 2 * 2;
        if (end - at - 6 < name + 4 || !bytes.number(at + 6 + name, 4, true, length))
            return false;
        at += 6 + name + 4;
        if (length > end - at || ((id == Thumbnail4 || id == Thumbnail5) && length < 28))
            return false;
        const std::uint64_t dataEnd = at + std::min(length + (length & 1), end - at);
        if (block)
            block(id, at, dataEnd);
        // Behind a thumbnail FreeImage goes on 28 bytes before its end (it
        // counts the header in its size twice): a block hidden in the last
        // bytes of a thumbnail is one it reads.
        at = id == Thumbnail4 || id == Thumbnail5 ? dataEnd - 28 : dataEnd;
    }
    return true;
}

} // namespace Ptv::Image::Plugins::DeclaredData
