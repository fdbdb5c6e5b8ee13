#pragma once

#include <cstdint>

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

} // namespace Ptv::Image::Plugins
