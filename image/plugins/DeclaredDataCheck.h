#pragma once

#include <cstdint>

class QIODevice;

namespace Ptv::Image::Plugins {

namespace DeclaredData {
class JpegWork;
}

/// Whether a file of the FreeImage format, read from the device's position,
/// holds the image data its own structure declares, in numbers FreeImage
/// reads as they stand, for the formats whose FreeImage reader cannot be
/// trusted with less:
/// - Photoshop (PSD and PSB): every section the header is followed by, and
///   the merged image, whole; each run-length encoded row unpacks to the
///   row's length exactly (FreeImage's reader writes past a row that
///   unpacks to more, and parses a cut file's zeros into such rows); no
///   image resource is Exif data 3 (FreeImage's reader stops the process on
///   one).
/// - Run-length encoded TGA and PCX images: their packets, up to the last
///   pixel, lie in the file, and no TGA packet runs past the last pixel
///   (FreeImage's reader writes it past its bitmap). Their readers read ahead in pieces that come
///   up short in a sound file too, so a cut near the end cannot be told
///   from the reads alone.
/// - X bitmaps: the numbers of every byte of the bitmap, before the array
///   closes (FreeImage's reader looks for more of them at the end of a cut
///   text for ever).
/// - TIFF: an image of separate planes has samples of at least a byte
///   (FreeImage's reader stops the process on smaller ones), and a tiled
///   image's tiles are no larger than the image in whole tiles (FreeImage
///   allocates a buffer of one tile at the size declared); the strips and
///   tiles of a JPEG-compressed image lie in the file and hold JPEG data
///   whose scans are held to the bound of a JPEG file's (below); the first
///   image and each image FreeImage decodes as its thumbnail.
/// - Camera raw files: the JPEG data LibRaw has libjpeg decode (the tiles
///   of a lossy DNG image, a Kodak file's JPEG data) is held to the bound
///   of a JPEG file's scans, each tile's frame no larger than the tile,
///   and libjpeg must read it to its end and start decompressing it
///   without an error (LibRaw leaves the memory of a decode libjpeg
///   stopped unreleased).
/// - PBM, PGM, PPM and PFM: the numbers of the header have at most nine
///   significant digits (FreeImage's reader wraps larger ones around), and
///   the samples follow them.
/// - Radiance RGBE: the sizes are plain numbers that fit an int (FreeImage
///   writes outside its bitmap for others), and the rows follow them at
///   their shortest encoding.
/// - JPEG: the scans behind the header cost at most
///   `JpegHeader::MostPassesOverTheImage` passes over the image's blocks,
///   each scan weighed by the band of coefficients it decodes (libjpeg
///   decodes every block of a scan's components for each scan, however few
///   bytes the scan holds, and FreeImage has it do so twice); a progressive
///   scan that brings each coefficient of its band a bit it never had is
///   free, for a coefficient has only so many bits.
/// The JPEG streams of the file (its own, its strips and tiles, the JPEG
/// data of a raw file) are counted together in `work` (`JpegWork`): each
/// decode of a stream however many places name it, against what the file's
/// size allows; one of the file's own is made when none is given, and a
/// caller that checks the file's thumbnails too hands both checks one.
/// - Sun raster, SGI, wireless bitmaps, DirectDraw surfaces, uncompressed
///   Windows bitmaps and IFF pictures: the rows (or blocks, or the tables
///   and runs) the header declares lie in the file; a byte-encoded Sun
///   raster's runs end with its last byte (FreeImage's reader keeps the
///   rest of a longer run for the next file it reads).
/// These readers allocate their bitmap by the header before they read a
/// pixel; with the data in the file, what they allocate stays in
/// proportion to the file. Every other format, and a device that cannot be
/// measured, answers true: its reader's own reads tell a cut file. The
/// device is put back where it was.
bool fileHoldsDeclaredData(int fif, QIODevice* device, DeclaredData::JpegWork* work = nullptr);

/// The pixels of the largest frame of a GIF file read from the device's
/// position (FreeImage allocates each frame by its own descriptor, not by
/// the logical screen); 0 when there is none or the device cannot be
/// measured. The device is put back where it was.
std::uint64_t gifLargestFramePixels(QIODevice* device);

/// The sides of an IFF picture (ILBM or PBM) read from the device's
/// position and the bits a pixel of the bitmap FreeImage makes of it; false
/// when its chunks do not lie in the file or it has no bitmap header and
/// body. The device is put back where it was.
bool iffPictureSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& bitsPerPixel);

/// The sides of a wireless bitmap read from the device's position, read as
/// FreeImage reads them (behind its extension headers); false when the
/// header is cut or a side does not fit the 16 bits FreeImage keeps of it.
/// The device is put back where it was.
bool wbmpSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height);

/// The pixels of the largest image a MNG or JNG stream read from the
/// device's position declares (in its PNG and JNG headers, and in the
/// frame of the JPEG data of a JNG image) and the most bits a pixel they
/// take (for JPEG data, with the coefficients libjpeg may keep); false when
/// a chunk runs past the end of the file, a side does not fit in 31 bits,
/// or a JNG image's JPEG data gives no frame or scans past the bound of a
/// JPEG file's (`JpegHeader::scans`). True with no pixels for a device that cannot be
/// measured. The device is put back where it was.
bool mngLargestImage(QIODevice* device, std::uint64_t& pixels, std::uint64_t& bitsPerPixel);

/// The sides and components of the frame of a JPEG stream read from the
/// device's position, found as libjpeg under FreeImage finds it (FreeImage
/// has libjpeg start decompressing, which allocates by the frame, while it
/// reads the header alone); false when there is none before the scan or the
/// device cannot be measured. The device is put back where it was.
/// `coefficientBytes` is what libjpeg keeps of it when it has several
/// scans (every coefficient of every component).
bool jpegFrameSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& components,
                   std::uint64_t& coefficientBytes);

/// The image area, components and tiles of a JPEG 2000 code stream or JP2
/// file read from the device's position, from the code stream's size
/// marker; false when there is none (or the boxes before it run past the
/// end of the file), the area is empty, or the tile grid has an empty tile
/// or starts after the image. The device is put back where it was.
bool jpeg2000ImageSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& components,
                       std::uint64_t& tiles);

} // namespace Ptv::Image::Plugins
