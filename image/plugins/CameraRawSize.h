#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

class QIODevice;

namespace Ptv::Image::Plugins {

/// The sizes LibRaw allocates by when FreeImage has it unpack a camera raw
/// file read from the device's position: the sensor's whole area, margins
/// included (FreeImage's header gives the image inside them alone), and
/// the image it develops. LibRaw identifies the file as FreeImage has it
/// do (without unpacking it). False when LibRaw does not identify it, as
/// FreeImage's reader then refuses it too, or the device cannot be read
/// whole. The device is put back where it was.
bool cameraRawSize(QIODevice* device, std::uint64_t& sensorPixels, std::uint64_t& imagePixels);

/// The bytes of the thumbnail LibRaw finds in a camera raw file read from
/// the device's position (FreeImage has it hand them over after every
/// load, and decodes JPEG data with libjpeg); `jpeg` when LibRaw takes them
/// for JPEG data. False when there is none. The device is put back where
/// it was.
bool cameraRawThumbnail(QIODevice* device, QByteArray& thumbnail, bool& jpeg);

/// The JPEG data LibRaw has libjpeg decode when FreeImage has it unpack a
/// camera raw file read from the device's position: the tiles of a lossy
/// DNG image (or its one stream when it has no tiles), and the raw data of
/// a Kodak JPEG file. Each tile is a place in the file from which LibRaw
/// reads a stream, on to its end marker or the end of the file; `tileWidth`
/// and `tileLength` are the sides a tile's frame may have (the sensor's
/// when the image has no tiles). A Kodak file's data is read whole and its
/// bytes swapped in pairs before libjpeg decodes it: `swappedData` holds
/// it so, and LibRaw takes only a frame decoding to `imageWidth` x half
/// `imageHeight` pixels of three components (the sides are the sensor's).
/// Nothing for other files. False when LibRaw does not identify the file,
/// or the places of the tiles, which LibRaw reads from a table of as many
/// as the sensor makes, or a Kodak file's data do not lie in the file. The
/// device is put back where it was.
struct CameraRawJpeg
{
    std::vector<std::uint64_t> streams;
    std::uint64_t tileWidth = 0;
    std::uint64_t tileLength = 0;
    bool kodak = false;
    QByteArray swappedData;
    std::uint64_t imageWidth = 0;
    std::uint64_t imageHeight = 0;
};
bool cameraRawJpeg(QIODevice* device, CameraRawJpeg& jpeg);

} // namespace Ptv::Image::Plugins
