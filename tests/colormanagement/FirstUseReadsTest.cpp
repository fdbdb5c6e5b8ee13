// The colour transforms read on four threads at once as the first thing done
// with them once made: transforms are immutable and applied from several
// threads at once (on disjoint rows, here on a buffer of each thread's own),
// so every thread must find what one thread finds alone.
// scripts/check-first-use-reads.sh holds the table to the headers.
#include "colormanagement/ColorSpaceTransform.h"
#include "colormanagement/DisplayTransform.h"
#include "colormanagement/GPUShaderPass.h"
#include "colormanagement/NoOpColorSpaceTransform.h"
#include "colormanagement/PixelFormat.h"
#include "colormanagement/ThumbnailTransform.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::ColorManagement;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

// Reads are handed over as text, so a truth value needs a fixed spelling.
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A transform that halves the colour channels: what a colour-space
/// transform of the engine does, without the engine.
class HalvingTransform : public ColorSpaceTransform
{
public:
    // Must stay false: a display transform holding a no-op can count as an identity, and its rows
    // would then not exercise the halving.
    bool isNoOp() const override { return false; }
    // Works in place and keeps no state in the object, so threads calling it on separate buffers
    // share nothing they write to.
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t rowStrideBytes, float* pixels) const override
    {
        for (std::uint32_t y = 0; y < height; ++y) {
            // The stride is in bytes, hence the step through a byte pointer. The offset is
            // computed in 64 bits: with a stride of 128, row 2 starts at byte 256.
            float* row = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pixels) + y * rowStrideBytes);
            for (std::uint32_t x = 0; x < width; ++x) {
                // Stops before index 3, so alpha keeps its value.
                for (int c = 0; c < 3; ++c)
                    row[4 * x + c] *= 0.5f;
            }
        }
    }
    // There is no shader for this transform, so the row calling this directly reads "none", for
    // one thread as for four.
    std::shared_ptr<const GPUShaderPass> buildGPUShaderPass(const GPUShaderPassDesc&) const override { return nullptr; }

protected:
    // Nothing is set up ahead of time, so the argument is ignored and apply works without a prior
    // prepare.
    void doPrepare(int) const override {}
};

/// Four rows of eight 8-bit RGBA pixels, of one thread's own.
std::vector<std::uint8_t> pixels()
{
    // 4 rows * 8 pixels * 4 channels = 128 bytes. Values wrap at 256, so index 37 gives 259,
    // stored as 3.
    std::vector<std::uint8_t> bytes(4 * 8 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    return bytes;
}

// The same 8 by 4 image in floats, from 0 to 1 in steps of 1/8. Those steps are exact in binary,
// and so are their halves. The cycle of 9 does not line up with the 4 channels, so neighbouring
// pixels differ.
std::vector<float> floatPixels()
{
    std::vector<float> values(4 * 8 * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 9) / 8.0f;
    return values;
}

// Reduces a buffer to one comparable text. Weighting by position makes swapped values show: {1, 2}
// gives 5 but {2, 1} gives 4. std::to_string keeps six decimals, so smaller differences go
// unnoticed, and an empty buffer gives 0.000000.
template<class T>
std::string sumOf(const std::vector<T>& values)
{
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        sum += double(values[i]) * double(i + 1);
    return std::to_string(sum);
}

// Makes a new object on each call, since a transform that had been read before could not show what
// a first read does.
std::shared_ptr<const ColorSpaceTransform> freshHalving()
{
    return std::make_shared<HalvingTransform>();
}

// Builds its own no-op instead of taking the shared one, which an earlier read may already have
// touched.
std::shared_ptr<const ColorSpaceTransform> freshNoOp()
{
    return std::make_shared<NoOpColorSpaceTransform>();
}

/// A display transform over a halving transform, with every viewing
/// control changed.
std::shared_ptr<DisplayTransform> freshDisplay()
{
    // The setters run here, before the rows see the object through a const reference; no thread
    // changes it afterwards.
    auto display = std::make_shared<DisplayTransform>(freshHalving());
    display->setExposure(1.0f);
    // The changed components are the ones the rows look at: getScale reads index 2, which is 2.0,
    // and getOffset reads index 1, which is 0.1. With the exposure of +1, index 0 of the exposed
    // scale is 2.
    display->setScale({1.0f, 0.5f, 2.0f, 1.0f});
    display->setOffset({0.0f, 0.1f, 0.0f, 0.0f});
    display->setChannelView(ChannelView::Green);
    display->setInputAlphaMode(AlphaMode::Straight);
    display->setOutputAlphaMode(AlphaMode::Straight);
    return display;
}

std::shared_ptr<ThumbnailTransform> freshThumbnail()
{
    // The halving transform is a temporary that ends with this statement, so the result must not
    // depend on it afterwards.
    return std::make_shared<ThumbnailTransform>(HalvingTransform());
}

// Compares just whether a pass came back. The pointer itself would be no use, as two calls may
// return different objects, and the pass's contents are not checked.
std::string passText(const std::shared_ptr<const GPUShaderPass>& pass)
{
    return pass ? "pass" : "none";
}

// Shared by the rows that ask for a pass. It is const, so threads can read it together, and at
// namespace scope the lambdas can use it without a capture.
const GPUShaderPassDesc passDesc{"display", "u_", 0};

std::vector<FirstUseRead> rows()
{
    using C = ColorSpaceTransform;
    using D = DisplayTransform;
    // A row joins the operation's name, a factory for the object and a reader that turns one call
    // into text. The reader may run on several threads at once, so it must use the object as const
    // and keep its buffers local.
    return {
        onFresh("ColorSpaceTransform::isNoOp", freshHalving, [](const C& t) { return flag(t.isNoOp()); }),
        onFresh("ColorSpaceTransform::needsHighPrecisionInput", freshHalving,
                [](const C& t) { return flag(t.needsHighPrecisionInput()); }),
        onFresh("ColorSpaceTransform::prepare", freshHalving,
                [](const C& t) {
                    // prepare returns nothing, so the fixed text only shows that the call came
                    // back.
                    t.prepare(4);
                    return std::string("prepared");
                }),
        onFresh("ColorSpaceTransform::apply", freshHalving,
                [](const C& t) {
                    // The buffer is made inside the reader, giving each call its own pixels to
                    // overwrite.
                    auto values = floatPixels();
                    // A pixel is four floats, 16 bytes, so a row of 8 takes 128.
                    t.apply(8, 4, 8 * 16, values.data());
                    return sumOf(values);
                }),
        onFresh("ColorSpaceTransform::applyToPixels", freshHalving,
                [](const C& t) {
                    // The byte image has 4 bytes to a pixel, so its rows are 32 bytes apart.
                    auto bytes = pixels();
                    t.applyToPixels(8, 4, PixelFormat::RGBA8, AlphaMode::Straight, 8 * 4, bytes.data());
                    return sumOf(bytes);
                }),
        onFresh("ColorSpaceTransform::buildGPUShaderPass", freshHalving,
                [](const C& t) { return passText(t.buildGPUShaderPass(passDesc)); }),
        onFresh("ColorSpaceTransform::createGPUShaderPass", freshHalving,
                [](const C& t) { return passText(t.createGPUShaderPass(passDesc)); }),
        onFresh("NoOpColorSpaceTransform::isNoOp", freshNoOp, [](const C& t) { return flag(t.isNoOp()); }),
        onFresh("NoOpColorSpaceTransform::apply", freshNoOp,
                [](const C& t) {
                    auto values = floatPixels();
                    t.apply(8, 4, 8 * 16, values.data());
                    return sumOf(values);
                }),
        onFresh("NoOpColorSpaceTransform::buildGPUShaderPass", freshNoOp,
                [](const C& t) { return passText(t.buildGPUShaderPass(passDesc)); }),
        onFresh("NoOpColorSpaceTransform::createGPUShaderPass", freshNoOp,
                [](const C& t) { return passText(t.createGPUShaderPass(passDesc)); }),
        onFresh("NoOpColorSpaceTransform::needsHighPrecisionInput", freshNoOp,
                [](const C& t) { return flag(t.needsHighPrecisionInput()); }),
        onFresh("NoOpColorSpaceTransform::prepare", freshNoOp,
                [](const C& t) {
                    // Reading isNoOp after prepare puts a real answer in the result, which a fixed
                    // text would not.
                    t.prepare(4);
                    return flag(t.isNoOp());
                }),
        onFresh("NoOpColorSpaceTransform::applyToPixels", freshNoOp,
                [](const C& t) {
                    auto bytes = pixels();
                    t.applyToPixels(8, 4, PixelFormat::RGBA8, AlphaMode::Straight, 8 * 4, bytes.data());
                    return sumOf(bytes);
                }),
        onFresh("DisplayTransform::getChannelView", freshDisplay,
                [](const D& t) { return std::to_string(int(t.getChannelView())); }),
        onFresh("DisplayTransform::getExposure", freshDisplay, [](const D& t) { return std::to_string(t.getExposure()); }),
        onFresh("DisplayTransform::getScale", freshDisplay, [](const D& t) { return std::to_string(t.getScale()[2]); }),
        onFresh("DisplayTransform::getOffset", freshDisplay, [](const D& t) { return std::to_string(t.getOffset()[1]); }),
        onFresh("DisplayTransform::getInputAlphaMode", freshDisplay,
                [](const D& t) { return std::to_string(int(t.getInputAlphaMode())); }),
        onFresh("DisplayTransform::getOutputAlphaMode", freshDisplay,
                [](const D& t) { return std::to_string(int(t.getOutputAlphaMode())); }),
        onFresh("DisplayTransform::getColorSpaceTransform", freshDisplay,
                [](const D& t) { return flag(t.getColorSpaceTransform() != nullptr); }),
        onFresh("DisplayTransform::colorSpaceTransformPointer", freshDisplay,
                [](const D& t) { return flag(t.colorSpaceTransformPointer() == t.getColorSpaceTransform().get()); }),
        onFresh("DisplayTransform::getExposedScale", freshDisplay,
                [](const D& t) { return std::to_string(t.getExposedScale()[0]); }),
        onFresh("DisplayTransform::isIdentity", freshDisplay, [](const D& t) { return flag(t.isIdentity()); }),
        onFresh("DisplayTransform::prepare", freshDisplay,
                [](const D& t) {
                    t.prepare(4);
                    return std::string("prepared");
                }),
        onFresh("DisplayTransform::apply", freshDisplay,
                [](const D& t) {
                    // Takes the whole path at once: exposure, scale, offset, the Green view and
                    // the halving all bear on one sum.
                    auto bytes = pixels();
                    t.apply(8, 4, PixelFormat::RGBA8, 8 * 4, bytes.data());
                    return sumOf(bytes);
                }),
        onFresh("DisplayTransform::applyColorSpaceTransform", freshDisplay,
                [](const D& t) {
                    // Calls the colour-space step by itself, on floats, with the same size and
                    // stride as the rows for the transform alone.
                    auto values = floatPixels();
                    t.applyColorSpaceTransform(8, 4, 8 * 16, values.data());
                    return sumOf(values);
                }),
        onFresh("DisplayTransform::createGPUShaderPass", freshDisplay,
                [](const D& t) { return passText(t.createGPUShaderPass(passDesc)); }),
        onFresh("ThumbnailTransform::lut", freshThumbnail,
                [](const ThumbnailTransform& t) { return std::to_string(t.lut() ? t.lut()[200] : -1); }),
        onFresh("ThumbnailTransform::apply", freshThumbnail,
                [](const ThumbnailTransform& t) {
                    auto bytes = pixels();
                    t.apply(8, 4, PixelFormat::RGBA8, 8 * 4, bytes.data());
                    return sumOf(bytes);
                }),
    };
}

// Holds no state of its own; it ties the parameter type to a suite name, and a new instance is
// made for each case.
class ColorManagementFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(ColorManagementFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    // The parameter brings its own factory and reader, so this body stays the same when rows are
    // added.
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ColorManagementLayer, ColorManagementFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             // GoogleTest accepts only letters, digits and underscores in case
                             // names, so an operation such as DisplayTransform::apply cannot be
                             // used as it stands. Names must also be unique within the suite, so
                             // two rows must not share an operation.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
