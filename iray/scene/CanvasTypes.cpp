/*
 * Answers every question about a pixel type or canvas kind from two constant tables, indexed
 * directly by the integer code. The codes arrive as plain integers, so each lookup checks the
 * range first and gives a fixed fallback instead of reading past a table. Nothing here changes
 * after start-up and no function keeps state, so the lookups can be called in any order.
 */
#include "iray/scene/CanvasTypes.h"

#include <array>

namespace Ptv::IRay {

namespace {

struct PixelTypeRow
{
    const char* name;
    // Size used for allocation and accounting; it differs from `tileBytes` for "Rgb" alone, where
    // 100 pixels count 400 bytes here and 300 as tiles address them.
    std::uint32_t bytes;
    std::uint32_t tileBytes;
};

// The row's position is its `PixelType` code, so rows must stay in the order of the enum: code 9
// (`PixelFloat32`) reads the tenth row, "Float32". A row inserted in the middle would shift the
// meaning of all later codes.
const std::array<PixelTypeRow, 14> pixelTypeRows = {{{"Sint8", 1, 1},
                                                     {"Sint32", 4, 4},
                                                     {"Rgb", 4, 3},
                                                     {"Rgba", 4, 4},
                                                     {"Rgbe", 4, 4},
                                                     {"Rgbea", 5, 5},
                                                     {"Rgb_16", 6, 6},
                                                     {"Rgba_16", 8, 8},
                                                     {"Rgb_fp", 12, 12},
                                                     {"Float32", 4, 4},
                                                     {"Float32<2>", 8, 8},
                                                     {"Float32<3>", 12, 12},
                                                     {"Float32<4>", 16, 16},
                                                     {"Color", 16, 16}}};

struct KindRow
{
    const char* name;
    std::int32_t pixelType;
};

// Indexed by `CanvasKind` in the same way. Kinds of equal size can still differ in type name: 16
// is "Rgb_fp" and 18 is "Float32<3>", both 12 bytes per pixel.
const std::array<KindRow, 20> kindRows = {{{"result", PixelRgba},
                                           {"result_fp", PixelColor},
                                           {"diffuse", PixelRgba},
                                           {"specular", PixelRgba},
                                           {"glossy", PixelRgba},
                                           {"emission", PixelRgba},
                                           {"shadow", PixelRgba},
                                           {"alpha", PixelRgba},
                                           {"depth", PixelFloat32},
                                           {"distance", PixelFloat32},
                                           {"State::parametric_uv", PixelFloat32x4},
                                           {"generated_material_id", PixelSint32},
                                           {"material_id", PixelSint32},
                                           {"object_id", PixelSint32},
                                           {"irradiance", PixelRgbFp},
                                           {"texture_coordinate[0]", PixelRgbFp},
                                           {"State::normal", PixelRgbFp},
                                           {"ambient_occlusion", PixelFloat32},
                                           {"normal", PixelFloat32x3},
                                           {"", PixelRgba}}};

// The bound is the table's size, 14, which is also the value of `NoPixelType`; that code therefore
// counts as unknown and gets the fallbacks.
bool knownPixelType(std::int32_t pixelType)
{
    return pixelType >= 0 && pixelType < static_cast<std::int32_t>(pixelTypeRows.size());
}

} // namespace

std::string pixelTypeName(std::int32_t pixelType)
{
    return knownPixelType(pixelType) ? pixelTypeRows[static_cast<std::size_t>(pixelType)].name : "";
}

std::string canvasTypeName(std::int32_t pixelType)
{
    // A canvas the SDK makes must hold the pixels the buffer addresses, so
    // the 16-bit types are asked for as they are.
    return knownPixelType(pixelType) ? pixelTypeRows[static_cast<std::size_t>(pixelType)].name : "Rgb";
}

std::int32_t pixelTypeFromName(const std::string& name)
{
    // Compares the exact text, case included, and returns the row position as the code: "Rgba"
    // matches at row 3 and gives `PixelRgba`.
    for (std::size_t i = 0; i < pixelTypeRows.size(); ++i) {
        if (name == pixelTypeRows[i].name)
            return static_cast<std::int32_t>(i);
    }
    return NoPixelType;
}

std::uint32_t bytesPerPixel(std::int32_t pixelType)
{
    return knownPixelType(pixelType) ? pixelTypeRows[static_cast<std::size_t>(pixelType)].bytes : 0;
}

std::uint32_t tileBytesPerPixel(std::int32_t pixelType)
{
    return knownPixelType(pixelType) ? pixelTypeRows[static_cast<std::size_t>(pixelType)].tileBytes : 0;
}

std::string canvasKindName(std::int32_t kind)
{
    // The fallback is the name of kind 0, so kind -1 or 20 reads like a result canvas.
    return kind >= 0 && kind < static_cast<std::int32_t>(kindRows.size()) ? kindRows[static_cast<std::size_t>(kind)].name
                                                                          : "result";
}

std::int32_t canvasKindPixelType(std::int32_t kind)
{
    return kind >= 0 && kind < static_cast<std::int32_t>(kindRows.size())
               ? kindRows[static_cast<std::size_t>(kind)].pixelType
               : PixelRgba;
}

} // namespace Ptv::IRay
