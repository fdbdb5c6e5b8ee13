#pragma once

#include <cstdint>
#include <vector>

namespace Ptv::Image::Plugins::DeclaredData {

class FileBytes;

/// A classic or big TIFF file read through its bytes, as the declared data
/// checks look at it: its byte order, its first image directory, the tags
/// of a directory that size what FreeImage allocates for its image, and the
/// directories FreeImage decodes as an image's thumbnail.
class TiffFile
{
public:
    /// An array of numbers a tag gives: where its values lie, how many
    /// there are and the bytes of each (0: none given, or of a type not
    /// read).
    struct Array
    {
        std::uint64_t at = 0;
        std::uint64_t count = 0;
        int valueBytes = 0;
    };

    /// The tags of one image directory looked at; a missing tag (or one
    /// whose value cannot be read) has its default.
    struct Directory
    {
        std::uint64_t width = 0;
        std::uint64_t length = 0;
        std::uint64_t bitsPerSample = 1;
        std::uint64_t samplesPerPixel = 1;
        std::uint64_t photometric = 0;
        std::uint64_t planar = 1;
        std::uint64_t tileWidth = 0;
        std::uint64_t tileLength = 0;
        std::uint64_t compression = 1;
        std::uint64_t rowsPerStrip = 0xFFFFFFFF;
        bool tiled = false;
        /// Where the strips and the tiles lie, and their lengths in bytes.
        Array stripOffsets;
        Array stripByteCounts;
        Array tileOffsets;
        Array tileByteCounts;
        /// The directory of its first sub-image; 0 for none.
        std::uint64_t subImage = 0;
        /// It names a directory of Exif data.
        bool exif = false;
        /// The image resources of its Photoshop tag; a length of 0 for none.
        std::uint64_t photoshopAt = 0;
        std::uint64_t photoshopLength = 0;
        /// The next image's directory; 0 for none.
        std::uint64_t next = 0;
        /// A tag looked at is given twice with two values.
        bool conflicting = false;
    };

    explicit TiffFile(FileBytes& bytes);

    /// The bytes start with a TIFF header (classic or big).
    bool isTiff() const { return m_tiff; }
    std::uint64_t firstDirectory() const { return m_first; }

    /// Reads the directory at the offset; false when its count of entries
    /// is not in the file. A directory cut short gives the tags before the
    /// cut.
    bool directory(std::uint64_t offset, Directory& directory) const;

    /// The array's values all lie in the file (as they do when none is
    /// given).
    bool arrayInFile(const Array& array) const;
    /// The array's value `index`; false past its count or the file.
    bool arrayValue(const Array& array, std::uint64_t index, std::uint64_t& value) const;

    /// The directories FreeImage decodes as the thumbnail of the image of
    /// `image`, in the order it tries them (it keeps the first that
    /// decodes): the next image when the directory names Exif data, and its
    /// first sub-image.
    static std::vector<std::uint64_t> thumbnailDirectories(const Directory& image);

private:
    FileBytes& m_bytes;
    bool m_tiff = false;
    bool m_bigEndian = false;
    bool m_bigTiff = false;
    std::uint64_t m_first = 0;
};

} // namespace Ptv::Image::Plugins::DeclaredData
