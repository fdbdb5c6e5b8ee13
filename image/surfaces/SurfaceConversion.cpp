// Pixel format conversion of surfaces: every conversion is at most a red-blue
// swap, a change of component type, a change of channel count and a second
// swap, in that order.

#include "image/surfaces/Dithering.h"
#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/SampleAccess.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Surfaces {

namespace {

using namespace SampleRules;

// Refuses code 0 and every code from 19 up, so a conversion that passes this test works with a
// non-zero channel count and component size.
bool isKnown(SurfaceFormat format)
{
    return format != Invalid && format < SurfaceFormatCount;
}

using SampleAccess::load;
using SampleAccess::store;

// Converts every sample of every row with `rule`.
template <typename In, typename Out, typename Rule>
void convertSamples(const Surface& input, Surface& output, Rule rule)
{
    // The sample count comes from the input alone, so the output needs the same channel count.
    // Rows are found through each surface's own stride, which lets a padded bottom-up input fill a
    // packed top-down output; padding bytes are neither read nor written.
    const std::size_t samples = std::size_t(input.desc.width) * channelCount(input.desc.format);
    for (std::uint32_t y = 0; y < input.desc.height; ++y) {
        const std::uint8_t* in = input.row(y);
        std::uint8_t* out = output.row(y);
        for (std::size_t i = 0; i < samples; ++i)
            store<Out>(out + i * sizeof(Out), rule(load<In>(in + i * sizeof(In))));
    }
}

// The component step proper, from red-first samples into red-first samples.
void convertComponents(const Surface& input, Surface& output, std::uint8_t mask)
{
    const SurfaceFormat from = componentType(input.desc.format);
    const SurfaceFormat to = componentType(output.desc.format);
    using U8 = std::uint8_t;
    using U16 = std::uint16_t;
    // Pairs without a branch, equal types among them, write nothing. Words and halves both travel
    // as U16, so only the rule tells them apart: a mixed-up rule would still compile and give
    // wrong values.
    switch (from) {
    case ComponentUInt8:
        // Multiplying by 257 repeats the byte in both halves of the word: 0x12 becomes 0x1212 and
        // 255 becomes 65535. Both ends of the range stay exact, and the shift by 8 in the opposite
        // direction returns the same byte.
        if (to == ComponentUInt16)
            convertSamples<U8, U16>(input, output, [](U8 v) { return U16(v * 257); });
        else if (to == ComponentHalf)
            convertSamples<U8, U16>(input, output, byteToHalf);
        else if (to == ComponentFloat)
            convertSamples<U8, float>(input, output, [](U8 v) { return float(v) / 255.0f; });
        break;
    case ComponentUInt16:
        if (to == ComponentUInt8) {
            // A zero mask turns dithering off. The plain rule then keeps the high byte without
            // rounding, so 0x12FF becomes 0x12.
            if (mask)
                Dithering::wordToByte(input, output, mask);
            else
                convertSamples<U16, U8>(input, output, [](U16 v) { return U8(v >> 8); });
        } else if (to == ComponentHalf) {
            if (mask)
                Dithering::wordToHalf(input, output, mask);
            else
                convertSamples<U16, U16>(input, output, SampleRules::wordToHalf);
        } else if (to == ComponentFloat) {
            convertSamples<U16, float>(input, output, [](U16 v) { return float(v) / 65535.0f; });
        }
        break;
    case ComponentHalf:
        if (to == ComponentUInt8) {
            if (mask)
                Dithering::halfToByte(input, output, mask);
            else
                convertSamples<U16, U8>(input, output, halfTo8);
        } else if (to == ComponentUInt16) {
            // The mask plays no part here, nor in the conversions from bytes or to float.
            convertSamples<U16, U16>(input, output, halfTo16);
        } else if (to == ComponentFloat) {
            convertSamples<U16, float>(input, output, [](U16 h) { return halfToFloat(h); });
        }
        break;
    case ComponentFloat:
        if (to == ComponentUInt8) {
            if (mask)
                Dithering::floatToByte(input, output, mask);
            else
                convertSamples<float, U8>(input, output, floatTo8);
        } else if (to == ComponentUInt16) {
            if (mask)
                Dithering::floatToWord(input, output, mask);
            else
                convertSamples<float, U16>(input, output, floatTo16);
        } else if (to == ComponentHalf) {
            if (mask)
                Dithering::floatToHalf(input, output, mask);
            else
                convertSamples<float, U16>(input, output, [](float x) { return floatToHalf(x); });
        }
        break;
    default:
        break;
    }
}

// Sample type traits of the channel-count step.
struct ByteSamples
{
    using T = std::uint8_t;
    static constexpr T Opaque = 255;
    // Rounded mean of three bytes without a division: 21845 / 65536 is just under 1/3 and 32000
    // supplies the rounding. For 10, 20 and 31 the sum 61 gives 1364545 >> 16 = 20; three times
    // 255 gives 255, so white stays white.
    static T grey(T r, T g, T b) { return T(((unsigned(r) + g + b) * 21845u + 32000u) >> 16); }
};
struct WordSamples
{
    using T = std::uint16_t;
    static constexpr T Opaque = 65535;
    // The sum needs 32 bits, as it can reach 196605. Adding 1 before dividing by 3 rounds to
    // nearest: a sum of 2 gives 1 and a sum of 1 gives 0.
    static T grey(T r, T g, T b) { return T((std::uint32_t(r) + g + b + 1) / 3); }
};
struct HalfSamples
{
    using T = std::uint16_t;
    // The bit pattern of 1.0 in half precision; an integer 1 or 65535 here would be a different
    // half value.
    static constexpr T Opaque = 0x3C00;
    static T grey(T r, T g, T b)
    {
        // Half bit patterns cannot be averaged as integers, so the mean is formed in float and
        // packed again.
        return floatToHalf(((halfToFloat(r) + halfToFloat(g)) + halfToFloat(b)) * 0.33333334f);
    }
};
struct FloatSamples
{
    using T = float;
    static constexpr T Opaque = 1.0f;
    static T grey(T r, T g, T b) { return ((r + g) + b) * 0.33333334f; }
};

// Rewrites each pixel with the output's channel count, keeping the component type. Samples must
// match that type on both sides, because the same T is used to read the input and to write the
// output.
template <typename Samples>
void convertChannels(const Surface& input, Surface& output)
{
    using T = typename Samples::T;
    const unsigned from = channelCount(input.desc.format);
    const unsigned to = channelCount(output.desc.format);
    // True when exactly one side is blue-first. It matters only when colour goes to colour, where
    // channels 0 and 2 then trade places; grey has no order to respect.
    const bool swap = isBGR(input.desc.format) != isBGR(output.desc.format);
    constexpr std::size_t size = sizeof(T);
    for (std::uint32_t y = 0; y < input.desc.height; ++y) {
        const std::uint8_t* in = input.row(y);
        std::uint8_t* out = output.row(y);
        for (std::uint32_t x = 0; x < input.desc.width; ++x, in += from * size, out += to * size) {
            // get reads memory at the moment it is called, so input and output must not overlap:
            // with a swap, put(0) would overwrite the sample that put(2) still has to read.
            auto get = [in](unsigned c) { return load<T>(in + c * size); };
            auto put = [out](unsigned c, T value) { store<T>(out + c * size, value); };
            if (from <= 2) {
                const T grey = get(0);
                // Input without an alpha channel is treated as fully opaque, so Gray8 to RGBA8
                // writes 255 as the fourth byte.
                const T alpha = from == 2 ? get(1) : Samples::Opaque;
                if (to == 1) {
                    put(0, grey);
                } else if (to == 2) {
                    put(0, grey);
                    put(1, alpha);
                } else {
                    put(0, grey);
                    put(1, grey);
                    put(2, grey);
                    if (to == 4)
                        put(3, alpha);
                }
            } else {
                const T alpha = from == 4 ? get(3) : Samples::Opaque;
                if (to <= 2) {
                    // The mean weighs the three colours equally, so blue-first input needs no
                    // reordering here.
                    put(0, Samples::grey(get(0), get(1), get(2)));
                    if (to == 2)
                        put(1, alpha);
                } else {
                    put(0, get(swap ? 2 : 0));
                    put(1, get(1));
                    put(2, get(swap ? 0 : 2));
                    if (to == 4)
                        put(3, alpha);
                }
            }
        }
    }
}

// Only the two blue-first codes change; all others come back as they are.
SurfaceFormat redFirst(SurfaceFormat format)
{
    return format == BGR8 ? RGB8 : format == BGRA8 ? RGBA8 : format;
}

SurfaceFormat swappedFormat(SurfaceFormat format)
{
    switch (format) {
    case RGB8:
        return BGR8;
    case BGR8:
        return RGB8;
    case RGBA8:
        return BGRA8;
    case BGRA8:
        return RGBA8;
    default:
        return format;
    }
}

// A new surface from a description with another format and a packed stride
// of the same sign.
Surface allocateLike(const SurfaceDesc& like, SurfaceFormat format)
{
    // Size, alpha state, tag and flags carry over from the description; only format and stride are
    // replaced, so row padding in the source is not inherited.
    SurfaceDesc desc = like;
    desc.format = format;
    desc.stride = rowStride(like.width, format, like.stride > 0);
    return Surface(desc, Surface::DefaultAlignment);
}

} // namespace

// Exchanges the first and third byte of each pixel. It serves both directions, and formats other
// than the four 8-bit colour ones leave the destination untouched.
void Surface::swapRedBlue(Surface& destination) const
{
    const SurfaceFormat format = desc.format;
    if (format != RGB8 && format != BGR8 && format != RGBA8 && format != BGRA8)
        return;
    if (!pixels)
        return;
    // The new block takes the source's whole description, stride and padding included, with only
    // the format code exchanged.
    if (!destination.pixels) {
        SurfaceDesc swapped = desc;
        swapped.format = swappedFormat(format);
        destination = Surface(swapped, DefaultAlignment);
        if (!destination.pixels)
            return;
    }
    if (!destination.holds(desc.height, rowBytes()))
        return;
    const unsigned channels = channelCount(format);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::uint8_t* in = row(y);
        std::uint8_t* out = destination.row(y);
        for (std::uint32_t x = 0; x < desc.width; ++x, in += channels, out += channels) {
            // All three bytes are read before the first is written, so the destination may be the
            // source itself.
            const std::uint8_t b0 = in[0], b1 = in[1], b2 = in[2];
            out[0] = b2;
            out[1] = b1;
            out[2] = b0;
            if (channels == 4)
                out[3] = in[3];
        }
    }
}

// Changes the component type and keeps the channel count. The conversion proper works on red-first
// samples, so blue-first surfaces are swapped through a temporary on either side. A destination
// with pixels is converted to the type in its own format, and one that is too small is left as it
// was.
void Surface::convertComponentType(Surface& destination, SurfaceFormat type, const std::uint8_t& ditherMask) const
{
    if (!pixels || !isKnown(desc.format) || type == componentType(desc.format))
        return;
    if (type != ComponentUInt8 && type != ComponentUInt16 && type != ComponentHalf && type != ComponentFloat)
        return;
    // Every sample of a row becomes one of the destination's component type.
    if (destination.pixels
        && !destination.holds(desc.height, std::uint64_t(desc.width) * channelCount(desc.format)
                                               * bytesPerComponent(destination.desc.format)))
        return;

    // redFirstInput is declared outside the branch because input may point to it until the end of
    // the method.
    const Surface* input = this;
    Surface redFirstInput;
    if (isBGR(desc.format)) {
        SurfaceDesc red = desc;
        red.format = redFirst(desc.format);
        redFirstInput = Surface(red, DefaultAlignment);
        swapRedBlue(redFirstInput);
        input = &redFirstInput;
    }
    // Allocation follows the input swap, so the new format is built from the red-first description
    // and is itself red-first: BGR8 to words gives RGB16.
    if (!destination.pixels) {
        destination = allocateLike(input->desc, formatFor(type, channelCount(input->desc.format)));
        if (!destination.pixels)
            return;
    }
    // The samples arrive red-first, so they go into a temporary red-first surface and swapRedBlue
    // puts them into the blue-first destination. Written directly, red and blue would be
    // exchanged.
    if (type == ComponentUInt8 && isBGR(destination.desc.format)) {
        SurfaceDesc red = destination.desc;
        red.format = redFirst(destination.desc.format);
        Surface redFirstOutput(red, DefaultAlignment);
        convertComponents(*input, redFirstOutput, ditherMask);
        redFirstOutput.swapRedBlue(destination);
        return;
    }
    convertComponents(*input, destination, ditherMask);
}

void Surface::convertChannelCount(Surface& destination, unsigned channels) const
{
    if (!pixels || !isKnown(desc.format) || channels < 1 || channels > 4 || channels == channelCount(desc.format))
        return;
    // `channels` decides the format only when a block is allocated here; a destination with pixels
    // is filled according to its own channel count. Blue-first order is kept, so BGRA8 to three
    // channels gives BGR8 rather than the RGB8 that formatFor would name.
    if (!destination.pixels) {
        SurfaceFormat format = formatFor(componentType(desc.format), channels);
        if (desc.format == BGRA8 && channels == 3)
            format = BGR8;
        else if (desc.format == BGR8 && channels == 4)
            format = BGRA8;
        destination = allocateLike(desc, format);
        if (!destination.pixels)
            return;
    }
    // Every pixel becomes the destination's channels, of this component type.
    if (!destination.holds(desc.height, std::uint64_t(desc.width) * channelCount(destination.desc.format)
                                            * bytesPerComponent(desc.format)))
        return;
    switch (componentType(desc.format)) {
    case ComponentUInt8:
        convertChannels<ByteSamples>(*this, destination);
        break;
    case ComponentUInt16:
        convertChannels<WordSamples>(*this, destination);
        break;
    case ComponentHalf:
        convertChannels<HalfSamples>(*this, destination);
        break;
    case ComponentFloat:
        convertChannels<FloatSamples>(*this, destination);
        break;
    default:
        break;
    }
}

// Plans up to four steps, finds the last one that is needed and runs them in order. The last
// writes to the destination, the earlier ones to temporary surfaces.
void Surface::convertPixels(Surface& destination, SurfaceFormat format, const std::uint8_t& ditherMask) const
{
    if (!pixels || !isKnown(desc.format) || !isKnown(format))
        return;
    // With equal formats there is nothing to convert: rows are copied into a destination that has
    // pixels, and an empty one stays empty.
    if (desc.format == format) {
        if (destination.pixels)
            copyTo(destination);
        return;
    }
    const SurfaceFormat source = desc.format;
    const bool typesDiffer = componentType(source) != componentType(format);
    const bool channelsDiffer = channelCount(source) != channelCount(format);
    // Blue-first formats exist only with 8-bit components, so a blue-first source with a type
    // change always has a target that is not blue-first. The first and last swap are therefore
    // never both needed.
    const bool swapFirst = isBGR(source) && typesDiffer;
    // No final swap is planned when the channel count changes, since convertChannels reorders red
    // and blue itself. For RGB16 to BGR8 the steps are type, then swap; for RGBA16 to BGR8 they
    // are type, then channels.
    const bool swapLast = !channelsDiffer
                          && ((typesDiffer && isBGR(format)) || (!typesDiffer && isBGR(source) != isBGR(format)));
    const bool steps[4] = {swapFirst, typesDiffer, channelsDiffer, swapLast};
    // Known formats that differ need at least one step, so `last` ends up at 0 or above.
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        if (steps[i])
            last = i;
    }

    Surface intermediates[2];
    const Surface* input = this;
    for (int step = 0; step < 4; ++step) {
        if (!steps[step])
            continue;
        Surface* output = &destination;
        // The surface that is not the current input is chosen, so the reset cannot discard pixels
        // still to be read. Being empty, it is then allocated by the step itself in the format
        // that fits.
        if (step != last) {
            output = (input == &intermediates[0]) ? &intermediates[1] : &intermediates[0];
            output->reset();
        }
        // convertChannelCount would choose a red-first format for RGBA8 to BGR8, so the
        // destination is created here with the exact format requested, packed and top-down. This
        // step is always the last when it runs.
        if (step == 2 && !destination.pixels) {
            SurfaceDesc target = input->desc;
            target.format = format;
            target.stride = rowStride(target.width, format, true);
            destination = Surface(target, DefaultAlignment);
        }
        switch (step) {
        case 0:
        case 3:
            input->swapRedBlue(*output);
            break;
        case 1:
            input->convertComponentType(*output, componentType(format), ditherMask);
            break;
        case 2:
            input->convertChannelCount(*output, channelCount(format));
            break;
        }
        input = output;
    }
}

// Always replaces the destination with a new block, then lets convertPixels fill it. The
// destination must not be this surface, as its pixels would be replaced before they are read.
void Surface::convertTo(Surface& destination, SurfaceFormat format, const std::uint8_t& ditherMask) const
{
    if (!isKnown(format)) {
        destination = Surface();
        return;
    }
    // Size, alpha state, tag and flags are kept; the stride is packed for the new format and keeps
    // the row direction.
    SurfaceDesc target = desc;
    target.format = format;
    target.stride = rowStride(desc.width, format, desc.stride > 0);
    destination = Surface(target, DefaultAlignment);
    if (destination.pixels)
        convertPixels(destination, format, ditherMask);
}

} // namespace Ptv::Surfaces
