#pragma once

#include <cstdint>
#include <functional>

namespace Ptv::Image::Plugins::DeclaredData {

class FileBytes;

/// The image resources of a Photoshop file (or of a TIFF file's Photoshop
/// tag), walked as FreeImage walks them: blocks of a signature ("8BIM"), an
/// identifier, a name padded to an even length, a size and the data padded
/// to an even length; where no signature is, FreeImage looks for one 4
/// bytes on, and behind a thumbnail it looks from 28 bytes before the
/// thumbnail's end.
class PhotoshopResources
{
public:
    /// The identifiers of the blocks FreeImage decodes an image of: the
    /// thumbnails (a header of 28 bytes before JPEG data) and Exif data.
    static constexpr std::uint64_t Thumbnail4 = 1033;
    static constexpr std::uint64_t Thumbnail5 = 1036;
    static constexpr std::uint64_t ExifData1 = 1058;
    static constexpr std::uint64_t ExifData3 = 1059;
    /// "8BIM", which starts each block.
    static constexpr std::uint64_t Signature = 0x3842494D;

    /// Hands each block from `at` to `end` to `block` (its identifier, and
    /// where its data starts and ends, its pad byte included where the
    /// section holds it); false when a block (or the 4 bytes FreeImage
    /// reads for a signature) does not lie inside the section, or a
    /// thumbnail is shorter than its header: FreeImage walks
    /// the blocks without looking at the section's end and takes the sizes
    /// of the thumbnails it reads as they stand.
    static bool walk(FileBytes& bytes, std::uint64_t at, std::uint64_t end,
                     const std::function<void(std::uint64_t id, std::uint64_t data, std::uint64_t dataEnd)>& block);
};

} // namespace Ptv::Image::Plugins::DeclaredData
