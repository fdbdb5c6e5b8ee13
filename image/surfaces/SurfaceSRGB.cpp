// The sRGB transfer curve applied to the colour channels of a surface, in
// every pixel format, honouring colour stored multiplied by alpha.
#include <array>
#include <cmath>
#include <type_traits>

#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/SampleAccess.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Surfaces {

namespace {

float srgbEncode(float x)
{
    // The straight segment near zero also takes negative input, which the fractional power would
    // turn into NaN.
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f;
}

float srgbDecode(float x)
{
    // The switch point is the encoder's seen from the other side, 12.92 * 0.0031308 = 0.04045, so
    // each segment here undoes the matching one there.
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

using SrgbTable = std::array<std::uint8_t, 256>;

SrgbTable srgbTableOf(float (*curve)(float))
{
    SrgbTable table{};
    // Entry i is the curve at i/255, rounded to nearest: encoding 128 gives 0.7367 * 255 + 0.5 =
    // 188.3, stored as 188, and decoding 188 gives 128 again. Both curves keep 0..1 within 0..1,
    // so no clamp is needed.
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(std::int32_t(curve(float(i) / 255.0f) * 255.0f + 0.5f));
    return table;
}

const SrgbTable& srgbEncodeTable()
{
    // Filled on the first call and shared from then on; initialisation of a local static is
    // thread-safe.
    static const SrgbTable table = srgbTableOf(srgbEncode);
    return table;
}

const SrgbTable& srgbDecodeTable()
{
    static const SrgbTable table = srgbTableOf(srgbDecode);
    return table;
}

// A unit value stored in an integer sample of `full` levels, clamped.
std::uint32_t srgbToInteger(float x, float full)
{
    // Clamping comes before the cast, because converting a negative float to an unsigned integer
    // is undefined.
    if (x < 0.0f)
        return 0;
    if (x > 1.0f)
        return std::uint32_t(full);
    return std::uint32_t(x * full + 0.5f);
}

// Sample access by component type: read as a unit value, write from one.
template <typename T>
struct SrgbSamples;

template <>
struct SrgbSamples<std::uint8_t>
{
    static float unit(std::uint8_t v) { return float(v) / 255.0f; }
    static std::uint8_t store(float x) { return std::uint8_t(srgbToInteger(x, 255.0f)); }
};

template <>
struct SrgbSamples<std::uint16_t>
{
    static float unit(std::uint16_t v) { return float(v) / 65535.0f; }
    static std::uint16_t store(float x) { return std::uint16_t(srgbToInteger(x, 65535.0f)); }
};

// Half floats travel in the same std::uint16_t as 16-bit integers, so the sample type alone cannot
// select this struct; the caller names it as the Samples argument.
struct SrgbHalfSamples
{
    static float unit(std::uint16_t v) { return halfToFloat(v); }
    static std::uint16_t store(float x) { return floatToHalf(x); }
};

// Nothing is clamped here, so values below 0 or above 1 survive the transfer.
struct SrgbFloatSamples
{
    static float unit(float v) { return v; }
    static float store(float x) { return x; }
};

// Runs the curve over the colour samples and carries alpha across unchanged. The table is read
// only in the 8-bit instantiation and must be set there; the others accept null. Each sample is
// loaded before the same offset is written, so a surface can be its own destination.
template <typename T, typename Samples>
void applySrgbCurve(const Surface& source, Surface& destination, float (*curve)(float), const SrgbTable* table)
{
    using SampleAccess::load;
    using SampleAccess::store;
    const unsigned channels = channelCount(source.desc.format);
    const bool withAlpha = hasAlpha(source.desc.format);
    // With one or two channels only the first is a colour; with three or more the first three are.
    const unsigned colours = channels >= 3 ? 3 : 1;
    const bool premultiplied = withAlpha && source.desc.alphaState == SurfaceDesc::AlphaPremultiplied;
    for (std::uint32_t y = 0; y < source.desc.height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (std::uint32_t x = 0; x < source.desc.width; ++x, in += channels * sizeof(T), out += channels * sizeof(T)) {
            T alpha{};
            if (withAlpha)
                alpha = load<T>(in + (channels - 1) * sizeof(T));
            if (!premultiplied) {
                for (unsigned c = 0; c < colours; ++c) {
                    const T v = load<T>(in + c * sizeof(T));
                    // Without alpha in the calculation an 8-bit result depends on the sample
                    // alone, so a lookup replaces the pow call.
                    if constexpr (std::is_same_v<T, std::uint8_t>)
                        store<T>(out + c, (*table)[v]);
                    else
                        store<T>(out + c * sizeof(T), Samples::store(curve(Samples::unit(v))));
                }
            } else {
                const float a = Samples::unit(alpha);
                for (unsigned c = 0; c < colours; ++c) {
                    // Zero alpha leaves no colour to recover, and 1/a would be infinite.
                    if (a == 0.0f) {
                        store<T>(out + c * sizeof(T), T{});
                        continue;
                    }
                    const float u = Samples::unit(load<T>(in + c * sizeof(T)));
                    // The curve is not linear, so it must see the colour without alpha. Encoding
                    // an 8-bit 64 under alpha 128: 0.251 / 0.502 = 0.5, encoded 0.735, times 0.502
                    // = 0.369, stored as 94. Encoding 64 directly would give 137, more than the
                    // alpha itself.
                    store<T>(out + c * sizeof(T), Samples::store(curve(u * (1.0f / a)) * a));
                }
            }
            if (withAlpha)
                store<T>(out + (channels - 1) * sizeof(T), alpha);
        }
    }
}

void srgbTransfer(const Surface& source, Surface& destination, float (*curve)(float), const SrgbTable& table,
                  std::uint32_t tag)
{
    if (!source.pixels)
        return;
    // A destination without pixels is built from the source's description and then given the
    // caller's tag; it may still have no pixels afterwards, hence the second test.
    if (!destination.pixels) {
        destination = Surface(source.desc, Surface::DefaultAlignment);
        destination.desc.tag = tag;
        if (!destination.pixels)
            return;
    }
    if (!destination.holds(source.desc.height, source.rowBytes()))
        return;
    switch (componentType(source.desc.format)) {
    case ComponentUInt8:
        applySrgbCurve<std::uint8_t, SrgbSamples<std::uint8_t>>(source, destination, curve, &table);
        break;
    case ComponentUInt16:
        // No table is needed: only the 8-bit instantiation reads it.
        applySrgbCurve<std::uint16_t, SrgbSamples<std::uint16_t>>(source, destination, curve, nullptr);
        break;
    case ComponentHalf:
        applySrgbCurve<std::uint16_t, SrgbHalfSamples>(source, destination, curve, nullptr);
        break;
    case ComponentFloat:
        applySrgbCurve<float, SrgbFloatSamples>(source, destination, curve, nullptr);
        break;
    default:
        break;
    }
}

} // namespace

// A destination allocated on this path gets tag 0, against 1 for sRGBToLinear.
void Surface::linearToSRGB(Surface& destination) const
{
    srgbTransfer(*this, destination, srgbEncode, srgbEncodeTable(), 0);
}

void Surface::sRGBToLinear(Surface& destination) const
{
    srgbTransfer(*this, destination, srgbDecode, srgbDecodeTable(), 1);
}

} // namespace Ptv::Surfaces
