#pragma once

// Pixel types and canvas kinds of the program's pixel buffers, with their
// renderer SDK names.

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// Pixel type codes of a buffer.
enum PixelType : std::int32_t {
    PixelSint8 = 0,
    PixelSint32 = 1,
    PixelRgb = 2,
    PixelRgba = 3,
    PixelRgbe = 4,
    PixelRgbea = 5,
    PixelRgb16 = 6,
    PixelRgba16 = 7,
    PixelRgbFp = 8,
    PixelFloat32 = 9,
    PixelFloat32x2 = 10,
    PixelFloat32x3 = 11,
    PixelFloat32x4 = 12,
    PixelColor = 13,
    NoPixelType = 14,
};

/// What a buffer is rendered as; 19 is a buffer that is no render output.
enum CanvasKind : std::int32_t {
    KindResult = 0,
    KindResultFp = 1,
    KindDiffuse = 2,
    KindSpecular = 3,
    KindGlossy = 4,
    KindEmission = 5,
    KindShadow = 6,
    KindAlpha = 7,
    KindDepth = 8,
    KindDistance = 9,
    KindParametricUv = 10,
    KindGeneratedMaterialId = 11,
    KindMaterialId = 12,
    KindObjectId = 13,
    KindIrradiance = 14,
    KindTextureCoordinate = 15,
    KindStateNormal = 16,
    KindAmbientOcclusion = 17,
    KindNormal = 18,
    KindPlain = 19,
};

/// The SDK pixel type name; empty outside 0 to 13.
std::string pixelTypeName(std::int32_t pixelType);
/// The name the SDK is asked for when it makes a canvas: the pixel type
/// name, "Rgb" outside 0 to 13.
std::string canvasTypeName(std::int32_t pixelType);
/// The first code whose canvas type name is the text; 14 for none.
std::int32_t pixelTypeFromName(const std::string& name);
/// Bytes per pixel for allocation and accounting; 0 outside 0 to 13.
std::uint32_t bytesPerPixel(std::int32_t pixelType);
/// Bytes of one pixel as the tiles address it ("Rgb" is 3); 0 outside.
std::uint32_t tileBytesPerPixel(std::int32_t pixelType);
/// The canvas name of a kind ("result" for unknown kinds, "" for 19).
std::string canvasKindName(std::int32_t kind);
/// The pixel type a buffer of the kind gets.
std::int32_t canvasKindPixelType(std::int32_t kind);

} // namespace Ptv::IRay
