// The row pipeline shared by the colour-space application and the display
// kernels: unpack a row of any pixel layout into float RGBA working pixels,
// bound them, undo premultiplied alpha, pick the channels of a view, scale,
// offset and clamp, hand the row to a row operation, premultiply again and
// pack the row back in place. Included by the implementation files only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <emmintrin.h>

#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement::RowPipeline {

// ---------------------------------------------------------------------------
// Constants and lane helpers. max(x, c) and min(x, c) answer c when x is NaN
// (the second operand of the SSE minimum and maximum wins on NaN).

inline __m128 floatsOf(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return _mm_castsi128_ps(_mm_set_epi32(int(a), int(b), int(g), int(r)));
}

// -FLT_MAX for colour, 0 for alpha.
inline __m128 sanitisingFloor()
{
    return floatsOf(0xFF7FFFFFu, 0xFF7FFFFFu, 0xFF7FFFFFu, 0u);
}

// FLT_MAX for colour, 1 for alpha.
inline __m128 clampCeiling()
{
    return floatsOf(0x7F7FFFFFu, 0x7F7FFFFFu, 0x7F7FFFFFu, 0x3F800000u);
}

inline __m128 broadcastAlpha(__m128 p)
{
    return _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3));
}

// (a, a, a, 1): colour lanes take the factor, the alpha lane stays.
inline __m128 colourFactor(__m128 factor)
{
    const __m128 colourLanes = floatsOf(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u);
    const __m128 oneInAlpha = floatsOf(0u, 0u, 0u, 0x3F800000u);
    return _mm_or_ps(_mm_and_ps(factor, colourLanes), oneInAlpha);
}

// Colour times an estimate of 1 / alpha (1 where alpha is zero of either sign).
inline __m128 unpremultiply(__m128 p)
{
    const __m128 alpha = broadcastAlpha(p);
    const __m128 isZero = _mm_cmpeq_ps(alpha, _mm_setzero_ps());
    const __m128 estimate = _mm_rcp_ps(alpha);
    const __m128 factor = _mm_or_ps(_mm_and_ps(isZero, _mm_set1_ps(1.0f)), _mm_andnot_ps(isZero, estimate));
    return _mm_mul_ps(p, colourFactor(factor));
}

inline __m128 premultiply(__m128 p)
{
    return _mm_mul_ps(p, colourFactor(broadcastAlpha(p)));
}

template <ChannelView View>
inline __m128 swizzle(__m128 p)
{
    if constexpr (View == ChannelView::R)
        return _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 0, 0));
    else if constexpr (View == ChannelView::G)
        return _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 1, 1));
    else if constexpr (View == ChannelView::B)
        return _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 2, 2, 2));
    else if constexpr (View == ChannelView::A)
        return broadcastAlpha(p);
    else
        return p;
}

// Exchanges lanes R and B.
inline __m128 swapRedBlue(__m128 p)
{
    return _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 1, 2));
}

// (g, g, g, a) from lanes 0 and 1.
inline __m128 greyAlpha(__m128 p)
{
    return _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 0, 0));
}

// (g, g, g, 1) from lane 0.
inline __m128 greyOpaque(__m128 p)
{
    const __m128 grey = _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0));
    return _mm_or_ps(_mm_and_ps(grey, floatsOf(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u)),
                     floatsOf(0u, 0u, 0u, 0x3F800000u));
}

// (r, g, b, 1) from lanes 0 to 2.
inline __m128 colourOpaque(__m128 p)
{
    return _mm_or_ps(_mm_and_ps(p, floatsOf(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u)),
                     floatsOf(0u, 0u, 0u, 0x3F800000u));
}

// (v, v, v, 1) of lane K of `p`: the grey pixel of that lane.
template <int K>
inline __m128 greyOpaqueOfLane(__m128 p)
{
    const __m128 grey = _mm_shuffle_ps(p, p, _MM_SHUFFLE(K, K, K, K));
    return _mm_or_ps(_mm_and_ps(grey, floatsOf(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u)),
                     floatsOf(0u, 0u, 0u, 0x3F800000u));
}

// The grey pixels of lanes 0 to 3, one after the other.
inline void greyPixelsOfLanes(__m128 p, __m128 pixels[4])
{
    pixels[0] = greyOpaqueOfLane<0>(p);
    pixels[1] = greyOpaqueOfLane<1>(p);
    pixels[2] = greyOpaqueOfLane<2>(p);
    pixels[3] = greyOpaqueOfLane<3>(p);
}

// Lane R of each of four pixels, in lanes 0 to 3.
inline __m128 redLanes(const __m128 pixels[4])
{
    const __m128 low = _mm_unpacklo_ps(pixels[0], pixels[1]);
    const __m128 high = _mm_unpacklo_ps(pixels[2], pixels[3]);
    return _mm_movelh_ps(low, high);
}

// Unaligned loads and stores of 2, 4, 6, 8, 12 or 16 bytes, never touching a
// byte outside [p, p + n). Built from scalar moves so that no wide load reads
// what narrow stores have just written.
template <unsigned N>
inline __m128i loadBytes(const std::uint8_t* p)
{
    static_assert(N == 2 || N == 4 || N == 6 || N == 8 || N == 12 || N == 16);
    if constexpr (N == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return _mm_cvtsi32_si128(v);
    } else if constexpr (N == 4) {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    } else if constexpr (N == 6) {
        std::uint32_t low;
        std::uint16_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 2);
        return _mm_cvtsi64_si128(std::int64_t(std::uint64_t(low) | std::uint64_t(high) << 32));
    } else if constexpr (N == 8) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (N == 12) {
        std::int32_t high;
        std::memcpy(&high, p + 8, 4);
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(high));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
}

template <unsigned N>
inline void storeBytes(std::uint8_t* p, __m128i value)
{
    static_assert(N == 2 || N == 4 || N == 6 || N == 8 || N == 12 || N == 16);
    if constexpr (N == 2) {
        const std::uint16_t v = std::uint16_t(_mm_cvtsi128_si32(value));
        std::memcpy(p, &v, 2);
    } else if constexpr (N == 4) {
        const std::int32_t v = _mm_cvtsi128_si32(value);
        std::memcpy(p, &v, 4);
    } else if constexpr (N == 6) {
        const std::uint64_t v = std::uint64_t(_mm_cvtsi128_si64(value));
        const std::uint32_t low = std::uint32_t(v);
        const std::uint16_t high = std::uint16_t(v >> 32);
        std::memcpy(p, &low, 4);
        std::memcpy(p + 4, &high, 2);
    } else if constexpr (N == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), value);
    } else if constexpr (N == 12) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), value);
        const std::int32_t high = _mm_cvtsi128_si32(_mm_srli_si128(value, 8));
        std::memcpy(p + 8, &high, 4);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
    }
}

// ---------------------------------------------------------------------------
// Component conversions.

// Bytes 0..3 of `packed` to four floats times 1/255 (0x3B808081).
inline __m128 bytesToUnit(__m128i packed)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(packed, zero);
    const __m128i ints = _mm_unpacklo_epi16(words, zero);
    return _mm_mul_ps(_mm_cvtepi32_ps(ints), _mm_castsi128_ps(_mm_set1_epi32(0x3B808081)));
}

// min(x, 1) (NaN gives 1), max(., 0), times 255, truncated, in bytes 0..3.
inline __m128i unitToBytes(__m128 p)
{
    const __m128 clamped = _mm_max_ps(_mm_min_ps(p, _mm_set1_ps(1.0f)), _mm_setzero_ps());
    const __m128i ints = _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_castsi128_ps(_mm_set1_epi32(0x437F0000))));
    const __m128i words = _mm_packs_epi32(ints, ints);
    return _mm_packus_epi16(words, words);
}

// Words 0..3 of `packed` to four floats times 65537 * 2^-32 (0x37800080).
inline __m128 wordsToUnit(__m128i packed)
{
    const __m128i ints = _mm_unpacklo_epi16(packed, _mm_setzero_si128());
    return _mm_mul_ps(_mm_cvtepi32_ps(ints), _mm_castsi128_ps(_mm_set1_epi32(0x37800080)));
}

// Four 32-bit values from 0 to 65535 to unsigned words 0..3.
inline __m128i packUnsignedWords(__m128i ints)
{
    const __m128i biased = _mm_sub_epi32(ints, _mm_set1_epi32(32768));
    const __m128i words = _mm_packs_epi32(biased, biased);
    return _mm_xor_si128(words, _mm_set1_epi16(short(0x8000)));
}

// min(x, 1) (NaN gives 1), max(., 0), times 65535 (0x477FFF00), truncated.
inline __m128i unitToWords(__m128 p)
{
    const __m128 clamped = _mm_max_ps(_mm_min_ps(p, _mm_set1_ps(1.0f)), _mm_setzero_ps());
    return packUnsignedWords(
        _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_castsi128_ps(_mm_set1_epi32(0x477FFF00)))));
}

// Exact half to float of words 0..3: (h & 0x7FFF) << 13 times 2^112, the
// exponent filled for infinities and NaNs, the sign put back.
inline __m128 halvesToFloats(__m128i packed)
{
    const __m128i h = _mm_unpacklo_epi16(packed, _mm_setzero_si128());
    const __m128i magnitude = _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(0x7FFF)), 13);
    __m128 value = _mm_mul_ps(_mm_castsi128_ps(magnitude), _mm_castsi128_ps(_mm_set1_epi32(0x77800000)));
    const __m128 special = _mm_cmpge_ps(value, _mm_set1_ps(65536.0f));
    value = _mm_or_ps(value, _mm_and_ps(special, _mm_castsi128_ps(_mm_set1_epi32(0x7F800000))));
    const __m128i sign = _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(0x8000)), 16);
    return _mm_or_ps(value, _mm_castsi128_ps(sign));
}

// The half of each lane, rounded to nearest with ties away from zero, as
// floatToHalf gives it, in words 0..3.
inline __m128i floatsToHalves(__m128 p)
{
    const __m128i bits = _mm_castps_si128(p);
    const __m128i sign = _mm_and_si128(bits, _mm_set1_epi32(int(0x80000000u)));
    const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    // Infinity and NaN.
    const __m128i special = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x7F7FFFFF));
    const __m128i isInfinity = _mm_cmpeq_epi32(magnitude, _mm_set1_epi32(0x7F800000));
    const __m128i specialHalf = _mm_or_si128(_mm_and_si128(isInfinity, _mm_set1_epi32(0x7C00)),
                                             _mm_andnot_si128(isInfinity, _mm_set1_epi32(0x7E00)));
    // Finite values.
    const __m128 truncated = _mm_castsi128_ps(_mm_and_si128(magnitude, _mm_set1_epi32(int(0xFFFFF000u))));
    const __m128 scaled = _mm_mul_ps(truncated, _mm_castsi128_ps(_mm_set1_epi32(0x07800000)));
    __m128i sum = _mm_add_epi32(_mm_castps_si128(scaled), _mm_set1_epi32(0x1000));
    const __m128i cap = _mm_set1_epi32(0x0F800000);
    const __m128i over = _mm_cmpgt_epi32(sum, cap);
    sum = _mm_or_si128(_mm_and_si128(over, cap), _mm_andnot_si128(over, sum));
    const __m128i finiteHalf = _mm_srli_epi32(sum, 13);
    const __m128i half = _mm_or_si128(_mm_and_si128(special, specialHalf), _mm_andnot_si128(special, finiteHalf));
    return packUnsignedWords(_mm_or_si128(half, _mm_srli_epi32(sign, 16)));
}

// ---------------------------------------------------------------------------
// Layouts: bytes per pixel, whether alpha is stored, and the unpack and pack
// of one pixel. Unpack gives the lanes R, G, B, A; pack stores them.

struct Gray8Layout
{
    static constexpr unsigned Bytes = 1;
    static constexpr bool HasAlpha = false;
    static __m128 unpack(const std::uint8_t* p)
    {
        return greyOpaque(bytesToUnit(_mm_cvtsi32_si128(p[0])));
    }
    static void pack(std::uint8_t* p, __m128 v) { p[0] = std::uint8_t(_mm_cvtsi128_si32(unitToBytes(v))); }
    // The grey values of four pixels in lanes 0 to 3, and back.
    static __m128 unpackGrey4(const std::uint8_t* p)
    {
        std::int32_t bytes;
        std::memcpy(&bytes, p, 4);
        return bytesToUnit(_mm_cvtsi32_si128(bytes));
    }
    static void packGrey4(std::uint8_t* p, __m128 greys)
    {
        const std::int32_t bytes = _mm_cvtsi128_si32(unitToBytes(greys));
        std::memcpy(p, &bytes, 4);
    }
    static void unpack4(const std::uint8_t* p, __m128 pixels[4]) { greyPixelsOfLanes(unpackGrey4(p), pixels); }
    static void pack4(std::uint8_t* p, const __m128 pixels[4]) { packGrey4(p, redLanes(pixels)); }
};

struct GrayAlpha8Layout
{
    static constexpr unsigned Bytes = 2;
    static constexpr bool HasAlpha = true;
    static __m128 unpack(const std::uint8_t* p) { return greyAlpha(bytesToUnit(_mm_cvtsi32_si128(p[0] | p[1] << 8))); }
    static void pack(std::uint8_t* p, __m128 v)
    {
        const int bytes = _mm_cvtsi128_si32(unitToBytes(v));
        p[0] = std::uint8_t(bytes);
        p[1] = std::uint8_t(bytes >> 24);
    }
};

template <bool BlueFirst>
struct RGB8Layout
{
    static constexpr unsigned Bytes = 3;
    static constexpr bool HasAlpha = false;
    static __m128 unpack(const std::uint8_t* p)
    {
        const __m128 v = colourOpaque(bytesToUnit(_mm_cvtsi32_si128(p[0] | p[1] << 8 | p[2] << 16)));
        return BlueFirst ? swapRedBlue(v) : v;
    }
    static void pack(std::uint8_t* p, __m128 v)
    {
        const int bytes = _mm_cvtsi128_si32(unitToBytes(BlueFirst ? swapRedBlue(v) : v));
        p[0] = std::uint8_t(bytes);
        p[1] = std::uint8_t(bytes >> 8);
        p[2] = std::uint8_t(bytes >> 16);
    }
};

template <bool BlueFirst>
struct RGBA8Layout
{
    static constexpr unsigned Bytes = 4;
    static constexpr bool HasAlpha = true;
    static __m128 unpack(const std::uint8_t* p)
    {
        std::int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m128 v = bytesToUnit(_mm_cvtsi32_si128(bytes));
        return BlueFirst ? swapRedBlue(v) : v;
    }
    static void pack(std::uint8_t* p, __m128 v)
    {
        const std::int32_t bytes = _mm_cvtsi128_si32(unitToBytes(BlueFirst ? swapRedBlue(v) : v));
        std::memcpy(p, &bytes, 4);
    }
    // Four pixels from one 16-byte load; the same products as `unpack`.
    static void unpack4(const std::uint8_t* p, __m128 pixels[4])
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        const __m128i ints[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                 _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        const __m128 k = _mm_castsi128_ps(_mm_set1_epi32(0x3B808081));
        for (int i = 0; i < 4; ++i) {
            const __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(ints[i]), k);
            pixels[i] = BlueFirst ? swapRedBlue(v) : v;
        }
    }
    // Four pixels in one 16-byte store; the same bytes as `pack`.
    static void pack4(std::uint8_t* p, const __m128 pixels[4])
    {
        __m128i ints[4];
        for (int i = 0; i < 4; ++i) {
            const __m128 v = BlueFirst ? swapRedBlue(pixels[i]) : pixels[i];
            const __m128 clamped = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(1.0f)), _mm_setzero_ps());
            ints[i] = _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_castsi128_ps(_mm_set1_epi32(0x437F0000))));
        }
        const __m128i words = _mm_packs_epi32(ints[0], ints[1]);
        const __m128i more = _mm_packs_epi32(ints[2], ints[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, more));
    }
};

// Sixteen-bit and half layouts share their shape: `Channels` words per pixel
// converted by `Convert`.
struct WordConversion
{
    static __m128 toFloats(__m128i words) { return wordsToUnit(words); }
    static __m128i fromFloats(__m128 v) { return unitToWords(v); }
};

struct HalfConversion
{
    static __m128 toFloats(__m128i words) { return halvesToFloats(words); }
    static __m128i fromFloats(__m128 v) { return floatsToHalves(v); }
};

template <typename Convert, unsigned Channels>
struct WordLayout
{
    static constexpr unsigned Bytes = 2 * Channels;
    static constexpr bool HasAlpha = Channels == 2 || Channels == 4;
    static __m128 unpack(const std::uint8_t* p)
    {
        const __m128 v = Convert::toFloats(loadBytes<Bytes>(p));
        if constexpr (Channels == 1)
            return greyOpaque(v);
        else if constexpr (Channels == 2)
            return greyAlpha(v);
        else if constexpr (Channels == 3)
            return colourOpaque(v);
        else
            return v;
    }
    static void pack(std::uint8_t* p, __m128 v)
    {
        if constexpr (Channels == 2)
            v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 0)); // grey, alpha
        storeBytes<Bytes>(p, Convert::fromFloats(v));
    }
    // Groups of four pixels for grey (one conversion of four words) and
    // RGBA (two pixels per 16-byte load and store); the same values as
    // `unpack` and `pack`.
    static __m128 unpackGrey4(const std::uint8_t* p)
        requires(Channels == 1)
    {
        return Convert::toFloats(loadBytes<8>(p));
    }
    static void packGrey4(std::uint8_t* p, __m128 greys)
        requires(Channels == 1)
    {
        storeBytes<8>(p, Convert::fromFloats(greys));
    }
    static void unpack4(const std::uint8_t* p, __m128 pixels[4])
        requires(Channels == 1 || Channels == 4)
    {
        if constexpr (Channels == 1) {
            greyPixelsOfLanes(unpackGrey4(p), pixels);
        } else {
            const __m128i first = loadBytes<16>(p);
            const __m128i second = loadBytes<16>(p + 16);
            pixels[0] = Convert::toFloats(first);
            pixels[1] = Convert::toFloats(_mm_srli_si128(first, 8));
            pixels[2] = Convert::toFloats(second);
            pixels[3] = Convert::toFloats(_mm_srli_si128(second, 8));
        }
    }
    static void pack4(std::uint8_t* p, const __m128 pixels[4])
        requires(Channels == 1 || Channels == 4)
    {
        if constexpr (Channels == 1) {
            packGrey4(p, redLanes(pixels));
        } else {
            storeBytes<16>(p, _mm_unpacklo_epi64(Convert::fromFloats(pixels[0]), Convert::fromFloats(pixels[1])));
            storeBytes<16>(p + 16, _mm_unpacklo_epi64(Convert::fromFloats(pixels[2]), Convert::fromFloats(pixels[3])));
        }
    }
};

template <unsigned Channels>
struct FloatLayout
{
    static constexpr unsigned Bytes = 4 * Channels;
    static constexpr bool HasAlpha = Channels == 2 || Channels == 4;
    static __m128 unpack(const std::uint8_t* p)
    {
        if constexpr (Channels == 4) {
            return _mm_loadu_ps(reinterpret_cast<const float*>(p));
        } else {
            const __m128 v = _mm_castsi128_ps(loadBytes<Bytes>(p));
            if constexpr (Channels == 1)
                return greyOpaque(v);
            else if constexpr (Channels == 2)
                return greyAlpha(v);
            else
                return colourOpaque(v);
        }
    }
    static void pack(std::uint8_t* p, __m128 v)
    {
        if constexpr (Channels == 4) {
            _mm_storeu_ps(reinterpret_cast<float*>(p), v);
        } else {
            if constexpr (Channels == 2)
                v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 0));
            storeBytes<Bytes>(p, _mm_castps_si128(v));
        }
    }
    // Four grey pixels from one 16-byte load, and back in one store.
    static __m128 unpackGrey4(const std::uint8_t* p)
        requires(Channels == 1)
    {
        return _mm_loadu_ps(reinterpret_cast<const float*>(p));
    }
    static void packGrey4(std::uint8_t* p, __m128 greys)
        requires(Channels == 1)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(p), greys);
    }
    static void unpack4(const std::uint8_t* p, __m128 pixels[4])
        requires(Channels == 1)
    {
        greyPixelsOfLanes(unpackGrey4(p), pixels);
    }
    static void pack4(std::uint8_t* p, const __m128 pixels[4])
        requires(Channels == 1)
    {
        packGrey4(p, redLanes(pixels));
    }
};

// A group of four pixels: the layout's own group operations where it has
// them, else one pixel after the other.
template <typename Layout>
inline void unpackGroup(const std::uint8_t* p, __m128 pixels[4])
{
    if constexpr (requires { Layout::unpack4(p, pixels); }) {
        Layout::unpack4(p, pixels);
    } else {
        for (unsigned i = 0; i < 4; ++i)
            pixels[i] = Layout::unpack(p + i * Layout::Bytes);
    }
}

template <typename Layout>
inline void packGroup(std::uint8_t* p, const __m128 pixels[4])
{
    if constexpr (requires { Layout::pack4(p, pixels); }) {
        Layout::pack4(p, pixels);
    } else {
        for (unsigned i = 0; i < 4; ++i)
            Layout::pack(p + i * Layout::Bytes, pixels[i]);
    }
}

// ---------------------------------------------------------------------------
// The pipeline over `height` rows. `rowOperation` is called once per row on
// the scratch row (also for a width of 0). A row is unpacked completely before
// the operation runs and before any of its bytes is written.

// Steps 2 to 6 on one unpacked pixel: sanitise, unpremultiply, swizzle,
// scale and offset, clamp.
template <ChannelView View, bool Unpremultiply>
inline __m128 displayPixel(__m128 p, __m128 s, __m128 o, __m128 floor, __m128 ceiling)
{
    p = _mm_max_ps(p, floor);
    if constexpr (Unpremultiply)
        p = unpremultiply(p);
    p = swizzle<View>(p);
    p = _mm_add_ps(_mm_mul_ps(p, s), o);
    return _mm_max_ps(_mm_min_ps(p, ceiling), _mm_setzero_ps());
}

// Whether the row operation does anything for the coming row; one that
// cannot tell always does.
template <typename RowOperation>
bool rowOperationRuns(const RowOperation& rowOperation)
{
    if constexpr (requires { rowOperation.runs(); })
        return rowOperation.runs();
    else
        return true;
}

// Grey layouts without alpha store lane R alone, and keep the grey value
// there in every view but Alpha, where it is the 1.0 of the missing alpha.
template <typename Layout>
concept GreyRowLayout = requires(const std::uint8_t* p, std::uint8_t* q, __m128 v) {
    Layout::unpackGrey4(p);
    Layout::packGrey4(q, v);
};

// A row without row operation needs no scratch row: each pixel goes from
// its unpack straight to its pack, with the same values. A grey row
// computes lane R alone, the one it stores, four pixels per vector.
template <typename Layout, ChannelView View, bool Unpremultiply, bool Premultiply>
void displayRowInPlace(std::uint32_t width, std::uint8_t* row, __m128 s, __m128 o, __m128 floor, __m128 ceiling)
{
    const std::uint32_t grouped = width & ~std::uint32_t(3);
    std::uint8_t* p = row;
    std::uint32_t x = 0;
    if constexpr (GreyRowLayout<Layout>) {
        static_assert(!Unpremultiply && !Premultiply, "a layout without alpha is always straight");
        const __m128 scaleR = _mm_shuffle_ps(s, s, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 offsetR = _mm_shuffle_ps(o, o, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 floorR = _mm_shuffle_ps(floor, floor, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 ceilingR = _mm_shuffle_ps(ceiling, ceiling, _MM_SHUFFLE(0, 0, 0, 0));
        for (; x < grouped; x += 4, p += 4 * Layout::Bytes) {
            __m128 v;
            if constexpr (View == ChannelView::A)
                v = _mm_set1_ps(1.0f);
            else
                v = _mm_max_ps(Layout::unpackGrey4(p), floorR);
            v = _mm_add_ps(_mm_mul_ps(v, scaleR), offsetR);
            Layout::packGrey4(p, _mm_max_ps(_mm_min_ps(v, ceilingR), _mm_setzero_ps()));
        }
    } else {
        for (; x < grouped; x += 4, p += 4 * Layout::Bytes) {
            __m128 group[4];
            unpackGroup<Layout>(p, group);
            for (int i = 0; i < 4; ++i) {
                group[i] = displayPixel<View, Unpremultiply>(group[i], s, o, floor, ceiling);
                if constexpr (Premultiply)
                    group[i] = premultiply(group[i]);
            }
            packGroup<Layout>(p, group);
        }
    }
    for (; x < width; ++x, p += Layout::Bytes) {
        __m128 q = displayPixel<View, Unpremultiply>(Layout::unpack(p), s, o, floor, ceiling);
        if constexpr (Premultiply)
            q = premultiply(q);
        Layout::pack(p, q);
    }
}

// Both passes over a row take the pixels in groups of four while four
// remain, then one by one; every pixel gets the same values either way.
template <typename Layout, ChannelView View, bool Unpremultiply, bool Premultiply, typename RowOperation>
void displayRowKernel(RowOperation& rowOperation, std::uint32_t width, std::uint32_t height, const float* scale,
             const float* offset, std::int64_t stride, std::uint8_t* pixels, float* scratch)
{
    if (height == 0)
        return;
    const __m128 s = _mm_loadu_ps(scale);
    const __m128 o = _mm_loadu_ps(offset);
    const __m128 floor = sanitisingFloor();
    const __m128 ceiling = clampCeiling();
    const std::uint32_t grouped = width & ~std::uint32_t(3);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::int64_t(y) * stride;
        if (!rowOperationRuns(rowOperation)) {
            displayRowInPlace<Layout, View, Unpremultiply, Premultiply>(width, row, s, o, floor, ceiling);
            continue;
        }
        const std::uint8_t* in = row;
        float* target = scratch;
        std::uint32_t x = 0;
        for (; x < grouped; x += 4, in += 4 * Layout::Bytes, target += 16) {
            __m128 group[4];
            unpackGroup<Layout>(in, group);
            for (int i = 0; i < 4; ++i)
                _mm_store_ps(target + 4 * i, displayPixel<View, Unpremultiply>(group[i], s, o, floor, ceiling));
        }
        for (; x < width; ++x, in += Layout::Bytes, target += 4)
            _mm_store_ps(target, displayPixel<View, Unpremultiply>(Layout::unpack(in), s, o, floor, ceiling));
        rowOperation(scratch);
        std::uint8_t* out = row;
        const float* source = scratch;
        x = 0;
        for (; x < grouped; x += 4, out += 4 * Layout::Bytes, source += 16) {
            __m128 group[4];
            for (int i = 0; i < 4; ++i) {
                group[i] = _mm_load_ps(source + 4 * i);
                if constexpr (Premultiply)
                    group[i] = premultiply(group[i]);
            }
            packGroup<Layout>(out, group);
        }
        for (; x < width; ++x, out += Layout::Bytes, source += 4) {
            __m128 q = _mm_load_ps(source);
            if constexpr (Premultiply)
                q = premultiply(q);
            Layout::pack(out, q);
        }
    }
}

// Picks the alpha variant: layouts without alpha always run straight in and
// straight out.
template <typename Layout, ChannelView View, typename RowOperation>
void applyDisplayFormat(RowOperation& rowOperation, std::uint32_t width, std::uint32_t height, AlphaMode input,
               AlphaMode output, const float* scale, const float* offset, std::int64_t stride,
               std::uint8_t* pixels, float* scratch)
{
    if constexpr (!Layout::HasAlpha) {
        displayRowKernel<Layout, View, false, false>(rowOperation, width, height, scale, offset, stride, pixels, scratch);
    } else {
        const bool in = isPremultiplied(input);
        const bool out = isPremultiplied(output);
        if (in && out)
            displayRowKernel<Layout, View, true, true>(rowOperation, width, height, scale, offset, stride, pixels, scratch);
        else if (in)
            displayRowKernel<Layout, View, true, false>(rowOperation, width, height, scale, offset, stride, pixels, scratch);
        else if (out)
            displayRowKernel<Layout, View, false, true>(rowOperation, width, height, scale, offset, stride, pixels, scratch);
        else
            displayRowKernel<Layout, View, false, false>(rowOperation, width, height, scale, offset, stride, pixels, scratch);
    }
}

// The scratch row of one call: (width + 1) x 16 bytes from the heap, its
// working start on the first 16-byte boundary after the block's start.
class ScratchRow
{
public:
    explicit ScratchRow(std::uint32_t width)
        : m_block(new float[(std::size_t(width) + 1) * 4])
    {
        const auto address = reinterpret_cast<std::uintptr_t>(m_block.get());
        m_start = reinterpret_cast<float*>((address + 16) & ~std::uintptr_t(15));
    }
    float* start() const { return m_start; }

private:
    std::unique_ptr<float[]> m_block;
    float* m_start = nullptr;
};

// Runs the pipeline of `View` over a buffer of any layout: a format code
// above 18 does nothing; otherwise one scratch row is taken for the call.
template <ChannelView View, typename RowOperation>
void runDisplayPipeline(RowOperation& rowOperation, std::uint32_t width, std::uint32_t height, PixelFormat format,
               AlphaMode input, AlphaMode output, const float* scale, const float* offset, std::int64_t stride,
               std::uint8_t* pixels)
{
    if (std::uint32_t(format) > LastPixelFormat)
        return;
    alignas(16) float scaleCopy[4];
    alignas(16) float offsetCopy[4];
    std::memcpy(scaleCopy, scale, sizeof scaleCopy);
    std::memcpy(offsetCopy, offset, sizeof offsetCopy);
    const ScratchRow scratch(width);
    auto run = [&](auto layout) {
        using Layout = decltype(layout);
        applyDisplayFormat<Layout, View>(rowOperation, width, height, input, output, scaleCopy, offsetCopy, stride, pixels,
                                scratch.start());
    };
    switch (format) {
    case PixelFormat::Gray8:
        return run(Gray8Layout());
    case PixelFormat::GrayAlpha8:
        return run(GrayAlpha8Layout());
    case PixelFormat::RGB8:
        return run(RGB8Layout<false>());
    case PixelFormat::BGR8:
        return run(RGB8Layout<true>());
    case PixelFormat::RGBA8:
        return run(RGBA8Layout<false>());
    case PixelFormat::BGRA8:
    case PixelFormat::BGRA8Alias:
        return run(RGBA8Layout<true>());
    case PixelFormat::Gray16:
        return run(WordLayout<WordConversion, 1>());
    case PixelFormat::GrayAlpha16:
        return run(WordLayout<WordConversion, 2>());
    case PixelFormat::RGB16:
        return run(WordLayout<WordConversion, 3>());
    case PixelFormat::RGBA16:
        return run(WordLayout<WordConversion, 4>());
    case PixelFormat::GrayHalf:
        return run(WordLayout<HalfConversion, 1>());
    case PixelFormat::GrayAlphaHalf:
        return run(WordLayout<HalfConversion, 2>());
    case PixelFormat::RGBHalf:
        return run(WordLayout<HalfConversion, 3>());
    case PixelFormat::RGBAHalf:
        return run(WordLayout<HalfConversion, 4>());
    case PixelFormat::GrayFloat:
        return run(FloatLayout<1>());
    case PixelFormat::GrayAlphaFloat:
        return run(FloatLayout<2>());
    case PixelFormat::RGBFloat:
        return run(FloatLayout<3>());
    case PixelFormat::RGBAFloat:
        return run(FloatLayout<4>());
    default:
        return;
    }
}

} // namespace Ptv::ColorManagement::RowPipeline
