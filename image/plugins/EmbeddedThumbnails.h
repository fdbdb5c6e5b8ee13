#pragma once

#include <cstdint>

class QIODevice;

namespace Ptv::Image::Plugins {

namespace DeclaredData {
class JpegWork;
}

/// The thumbnails FreeImage decodes, besides the image it returns, while it
/// reads a file of the FreeImage format from the device's position: the
/// JPEG thumbnails of Exif data (in the APP1 segments of a JPEG stream,
/// those between its scans too, in the Exif chunk of a WebP file, in the
/// Exif blocks of Photoshop image resources, and in those thumbnails' own
/// Exif data, one inside the other), the JPEG thumbnails of the JFIF
/// extension segments of a JPEG stream, those of the JPEG data of JNG
/// images, the thumbnail LibRaw finds in a camera raw file (JPEG data
/// that must start a JPEG stream), Photoshop thumbnail resources (JPEG
/// data or rows as they are; in a Photoshop file, where libjpeg reads the
/// JPEG data on past its resource to its end marker or the end of the
/// file, and in a TIFF file's Photoshop tag, to the tag's end), and the images a TIFF file's first image names as its
/// thumbnail (the next image when it names Exif data, its first
/// sub-image). Their headers are read only while FreeImage decodes, and it
/// allocates each thumbnail's bitmap at the size it declares.
///
/// `bitmapBytes` is what their bitmaps take together, at the sizes their
/// headers declare (JPEG thumbnails at 4 bytes a pixel, and every
/// coefficient libjpeg may keep of them beside FreeImage's bitmap; rows of
/// Photoshop thumbnails at 3 bytes a pixel; TIFF images at 8 bytes a pixel
/// at least). False when FreeImage would read
/// outside the bytes: Exif data whose directories run past its end, or
/// whose thumbnail's place and length wrap around 32 bits to a small end;
/// Photoshop resources in a TIFF tag whose blocks do not lie in it; or a
/// Photoshop thumbnail that is not of one plane of 24 bits a pixel
/// (FreeImage allocates the bitmap at the depth given, and copies three
/// bytes a pixel into it all the same), whose JPEG data starts no stream
/// with a frame (FreeImage then goes on with a header it did not read), a
/// JPEG thumbnail whose scans decode its blocks past the bound of a JPEG
/// file's (`JpegHeader::scans`), or
/// whose rows do not lie in its block or hold fewer bytes than FreeImage
/// copies of each; or when the decodes of the JPEG thumbnails (each time
/// FreeImage decodes one, however many places name it) cost more than the
/// file's `work` allows (`JpegWork`; one of the file's own when none is
/// given). The
/// device is put back where it was; other formats, and a device that
/// cannot be measured, have none.
bool embeddedThumbnails(int fif, QIODevice* device, std::uint64_t& bitmapBytes,
                        DeclaredData::JpegWork* work = nullptr);

} // namespace Ptv::Image::Plugins
