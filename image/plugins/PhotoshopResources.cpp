#include "image/plugins/PhotoshopResources.h"

#include <algorithm>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

bool PhotoshopResources::walk(FileBytes& bytes, std::uint64_t at, std::uint64_t end,
                              const std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)>& block)
{
    while (at < end) {
        std::uint64_t id = 0, nameLength = 0, length = 0;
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
        at = dataEnd;
    }
    return true;
}

} // namespace Ptv::Image::Plugins::DeclaredData
