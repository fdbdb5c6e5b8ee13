/*
 * Converts surfaces to a smaller sample type while spreading each dithered sample's rounding error
 * over its neighbours. Each public function only fills a Pair with the scale, noise and rounding
 * rules of its two types, and diffuse() does the work for all of them. Samples are visited left to
 * right and top to bottom, with errors for the current row and the two below it kept in three
 * rotating buffers. The noise generator restarts with every call, so the same input and mask give
 * the same output.
 */
#include "image/surfaces/Dithering.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/SampleAccess.h"

namespace Ptv::Surfaces::Dithering {

namespace {

using namespace SampleRules;

/// Park-Miller minimal standard generator, starting from 1.
class Generator
{
public:
    float next(float scale, float offset)
    {
        // The product needs 64 bits, as a state below 2^31 times 48271 can reach about 2^47. The
        // modulus is prime and the state starts at 1, so it never becomes 0, where it would stay.
        m_state = std::uint32_t((std::uint64_t(m_state) * 48271u) % 2147483647u);
        return float(m_state) * scale - offset;
    }

private:
    std::uint32_t m_state = 1;
};

/// The constants and rules of one dithered pair.
template <typename In, typename Out>
struct Pair
{
    // `source` and `reconstruct` must answer on the same scale, as their difference is the error
    // passed on. `upper` and the noise are on that scale too: 65535 is full for word input, 1.0
    // for half and float input.
    float (*source)(In);
    bool noisy;
    float noiseScale;
    float noiseOffset;
    float upper;
    Out (*quantise)(float);
    float (*reconstruct)(Out);
    Out (*plain)(In);
};

using SampleAccess::load;
using SampleAccess::store;

template <typename In, typename Out>
void diffuse(const Surface& input, Surface& output, std::uint8_t mask, const Pair<In, Out>& pair)
{
    const unsigned channels = channelCount(input.desc.format);
    const std::uint32_t width = input.desc.width;
    // Two spare pixels on either side of a row take the errors pushed past its edges, so the loop
    // needs no edge tests.
    const std::size_t rowLength = std::size_t(channels) * (std::size_t(width) + 4);
    std::vector<float> rows(rowLength * 3, 0.0f);
    float* current = rows.data();
    float* next = current + rowLength;
    float* afterNext = next + rowLength;
    Generator generator;

    // The weights are 5, 3, 2 and 4 thirty-seconds. The ten shares below add up to 32/32, so the
    // whole error is handed on.
    constexpr float W5 = 0.15625f, W3 = 0.09375f, W2 = 0.0625f, W4 = 0.125f;

    for (std::uint32_t y = 0; y < input.desc.height; ++y) {
        float* formerCurrent = current;
        current = next;
        next = afterNext;
        afterNext = formerCurrent;
        // The buffer of the finished row becomes the one two rows ahead and must lose its old
        // errors. The spare pixels are left alone, as no sample takes its value from them.
        std::fill(afterNext + 2 * channels, afterNext + 2 * channels + std::size_t(width) * channels, 0.0f);

        const std::uint8_t* in = input.row(y);
        std::uint8_t* out = output.row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                const std::size_t sample = std::size_t(x) * channels + c;
                const In raw = load<In>(in + sample * sizeof(In));
                // An unselected channel neither draws noise nor takes or gives error, so the mask
                // also changes which random numbers the other channels get.
                if (!(mask & (1u << c))) {
                    store<Out>(out + sample * sizeof(Out), pair.plain(raw));
                    continue;
                }
                const float noise = pair.noisy ? generator.next(pair.noiseScale, pair.noiseOffset) : 0.0f;
                const std::size_t at = (std::size_t(x) + 2) * channels + c;
                const float u = pair.source(raw);
                // The grouping of this sum affects float rounding, so rearranging it can change
                // output bits.
                float v = u + (noise + current[at]);
                if (v > pair.upper)
                    v = pair.upper;
                // Written as a negation so that a NaN, which fails every comparison, also becomes
                // 0 before it is quantised.
                if (!(v > 0.0f))
                    v = 0.0f;
                const Out q = pair.quantise(v);
                store<Out>(out + sample * sizeof(Out), q);
                // A word of 1000 stored as 3 stands for 3 * 257 = 771, so the error is 229 and the
                // sample to the right receives 229 * 5/32, about 35.8.
                const float e = u - pair.reconstruct(q);

                current[at + channels] = e * W5 + current[at + channels];
                current[at + 2 * channels] = e * W3 + current[at + 2 * channels];
                next[at - 2 * channels] = e * W2 + next[at - 2 * channels];
                next[at - channels] = e * W4 + next[at - channels];
                next[at] = e * W5 + next[at];
                next[at + channels] = e * W4 + next[at + channels];
                next[at + 2 * channels] = e * W2 + next[at + 2 * channels];
                afterNext[at - channels] = e * W2 + afterNext[at - channels];
                afterNext[at] = e * W3 + afterNext[at];
                afterNext[at + channels] = e * W2 + afterNext[at + channels];
            }
        }
    }
}

float wordValue(std::uint16_t v)
{
    return float(v);
}

float floatValue(float v)
{
    return v;
}

float halfValue(std::uint16_t h)
{
    return Ptv::Surfaces::halfToFloat(h);
}

float TwoPow(int exponent)
{
    return std::ldexp(1.0f, exponent);
}

} // namespace

void wordToByte(const Surface& input, Surface& output, std::uint8_t mask)
{
    // The noise runs from about -128 to 128, half a byte step of 256 either way: the state stays
    // below 2^31, and 2^31 * 2^-23 - 128 = 128.
    const Pair<std::uint16_t, std::uint8_t> pair{
        wordValue, true, TwoPow(-23), 128.0f, 65535.0f,
        [](float v) { return std::uint8_t(std::uint32_t(v) >> 8); },
        [](std::uint8_t q) { return float(q * 257); },
        [](std::uint16_t v) { return std::uint8_t(v >> 8); }};
    diffuse(input, output, mask, pair);
}

void halfToByte(const Surface& input, Surface& output, std::uint8_t mask)
{
    // The value goes through a half so that rounding matches the plain rule: 0.5 becomes 0x3800
    // and then 1024 >> 3 = 128. The noise stays within 1/512 either way.
    const Pair<std::uint16_t, std::uint8_t> pair{
        halfValue, true, TwoPow(-39), TwoPow(-9), 65504.0f,
        [](float v) { return halfTo8(Ptv::Surfaces::floatToHalf(v)); },
        [](std::uint8_t q) { return Ptv::Surfaces::halfToFloat(byteToHalf(q)); },
        halfTo8};
    diffuse(input, output, mask, pair);
}

void floatToByte(const Surface& input, Surface& output, std::uint8_t mask)
{
    const Pair<float, std::uint8_t> pair{
        floatValue, true, TwoPow(-39), TwoPow(-9), FLT_MAX, floatTo8,
        [](std::uint8_t q) { return float(q) / 255.0f; }, floatTo8};
    diffuse(input, output, mask, pair);
}

void floatToWord(const Surface& input, Surface& output, std::uint8_t mask)
{
    const Pair<float, std::uint16_t> pair{
        floatValue, true, TwoPow(-47), TwoPow(-17), FLT_MAX, floatTo16,
        [](std::uint16_t q) { return float(q) / 65535.0f; }, floatTo16};
    diffuse(input, output, mask, pair);
}

void wordToHalf(const Surface& input, Surface& output, std::uint8_t mask)
{
    const Pair<std::uint16_t, std::uint16_t> pair{
        wordValue, true, TwoPow(-27), 8.0f, 65535.0f,
        [](float v) {
            // Without this exception 1 * InvWord would have the bits 0x37800080, from which
            // fastHalf builds 0x3C00, the half for 1.0.
            const std::uint32_t t = std::uint32_t(v);
            return fastHalf(float(t == 1 ? 0 : t) * InvWord);
        },
        [](std::uint16_t q) { return float(halfTo16(q)); },
        SampleRules::wordToHalf};
    diffuse(input, output, mask, pair);
}

void floatToHalf(const Surface& input, Surface& output, std::uint8_t mask)
{
    // No noise is drawn for this pair, so its scale and offset are not used.
    const Pair<float, std::uint16_t> pair{
        floatValue, false, 0.0f, 0.0f, FLT_MAX,
        [](float v) { return Ptv::Surfaces::floatToHalf(v); },
        [](std::uint16_t q) { return Ptv::Surfaces::halfToFloat(q); },
        [](float v) { return Ptv::Surfaces::floatToHalf(v); }};
    diffuse(input, output, mask, pair);
}

} // namespace Ptv::Surfaces::Dithering
