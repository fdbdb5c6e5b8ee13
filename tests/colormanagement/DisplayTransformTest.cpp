// Display transforms, shader passes and their identifiers.
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ColorTestSupport.h"
#include "colormanagement/DisplayTransform.h"
#include "colormanagement/SpookyHash.h"

using namespace Ptv::ColorManagement;
using namespace ColorTests;

// The steps share state: pixel passes through the first two transforms, untouched through the last
// three, and exposed is used a second time for the unknown format. A step added in between must
// leave those values as the next one expects them.
TEST(DisplayTransformTest, IdentityAndApply)
{
    DisplayTransform plain;
    EXPECT_TRUE(plain.isIdentity());
    std::vector<std::uint8_t> pixel = {200, 100, 50, 128};
    plain.apply(1, 1, PixelFormat::RGBA8, 4, pixel.data());
    EXPECT_EQ(pixel, (std::vector<std::uint8_t>{200, 100, 50, 128}));

    // A no-op transform counts the same as having none, so isIdentity does not merely check
    // whether a transform is set.
    DisplayTransform withNoOp(getSharedNoOpTransform());
    EXPECT_TRUE(withNoOp.isIdentity());
    // Premultiplied input no longer matches the output mode, so the colours must be divided by
    // alpha although no other control has changed.
    withNoOp.setInputAlphaMode(AlphaMode::Premultiplied);
    EXPECT_FALSE(withNoOp.isIdentity());
    withNoOp.apply(1, 1, PixelFormat::RGBA8, 4, pixel.data());
    // 200 comes to about 398, beyond a byte, so it ends at the top of the range; the bound of 254
    // leaves room for one step of rounding.
    EXPECT_GE(pixel[0], 254); // unpremultiplied: 200 / (128 / 255), saturated
    EXPECT_EQ(pixel[3], 128);

    // Each control alone breaks the identity; NaN counts as different.
    const auto notIdentity = [](auto change) {
        // A new transform for each call keeps an earlier change from hiding a control that
        // isIdentity misses.
        DisplayTransform t;
        change(t);
        return !t.isIdentity();
    };
    EXPECT_TRUE(notIdentity([](DisplayTransform& t) { t.setChannelView(ChannelView::G); }));
    EXPECT_TRUE(notIdentity([](DisplayTransform& t) { t.setScale({1, 1, 1, 0.5f}); }));
    EXPECT_TRUE(notIdentity([](DisplayTransform& t) { t.setExposure(std::nanf("")); }));
    EXPECT_TRUE(notIdentity([](DisplayTransform& t) { t.setOffset({0, 0, 0.1f, 0}); }));
    // The function leaves the pixels alone, yet setting it still ends the identity: a transform
    // that happens to do nothing is not taken for a no-op.
    EXPECT_TRUE(notIdentity([](DisplayTransform& t) {
        t.setColorSpaceTransform(std::make_shared<FunctionTransform>([](auto...) {}));
    }));

    // Exposure +1 doubles R, G and B on the processor path, not alpha.
    DisplayTransform exposed;
    exposed.setExposure(1.0f);
    // +1 gives a factor of 2 on the default scale of 1, in alpha too. Alpha differs between this
    // value and the processor path below, where 0.5 stays 0.5.
    EXPECT_EQ(exposed.getExposedScale(), (Float4{2, 2, 2, 2}));
    std::vector<float> floats = {0.25f, 0.5f, 0.125f, 0.5f};
    exposed.apply(1, 1, PixelFormat::RGBAFloat, 16, reinterpret_cast<std::uint8_t*>(floats.data()));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 1.0f, 0.25f, 0.5f}));

    // A view above 4 and a format above 18 change nothing.
    DisplayTransform odd;
    odd.setChannelView(ChannelView(5));
    std::vector<std::uint8_t> untouched = {1, 2, 3, 4};
    odd.apply(1, 1, PixelFormat::RGBA8, 4, untouched.data());
    // The exposure of +1 would alter pixels of a known format, so unchanged bytes show that the
    // format stopped it.
    exposed.apply(1, 1, PixelFormat(19), 4, untouched.data());
    EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // The Alpha view never runs the colour-space transform.
    auto counting = std::make_shared<FunctionTransform>([](auto...) {});
    DisplayTransform alpha(counting);
    alpha.setChannelView(ChannelView::Alpha);
    // The bytes are still 1, 2, 3, 4 here; alpha is the last, so 4 is spread over the whole pixel.
    alpha.apply(1, 1, PixelFormat::RGBA8, 4, untouched.data());
    EXPECT_EQ(counting->calls.load(), 0);
    EXPECT_EQ(untouched, (std::vector<std::uint8_t>{4, 4, 4, 4}));
}

namespace {

// Fills in just the function name and the uniform prefix; the other fields keep their defaults.
GPUShaderPassDesc request(const std::string& name = "display", const std::string& prefix = "u")
{
    GPUShaderPassDesc desc;
    desc.functionName = name;
    desc.uniformPrefix = prefix;
    return desc;
}

// Works out the expected identifier from raw bytes. Hash128 takes the seeds through a and b and
// writes the result over them, so they must be set anew on each call.
ShaderPassId hashOf(const std::string& bytes)
{
    std::uint64_t a = ShaderPassSeed1, b = ShaderPassSeed2;
    SpookyHash::Hash128(bytes.data(), bytes.size(), &a, &b);
    return {a, b};
}

// Writes the low byte first whatever the host's byte order: 4 becomes 04 00 00 00. The braces
// build the string from four characters, so zero bytes are kept and le32(0) has length 4.
std::string le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Lays an identifier out as 16 bytes, first word before second and low byte first, the form in
// which an inner pass's identifier enters the outer hash.
std::string idBytes(const ShaderPassId& id)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += char(id.first >> (8 * i));
    for (int i = 0; i < 8; ++i)
        bytes += char(id.second >> (8 * i));
    return bytes;
}

} // namespace

TEST(GPUShaderPassTest, NoOpAndSimplePasses)
{
    const auto pass = getSharedNoOpTransform()->createGPUShaderPass(request("keep"));
    EXPECT_EQ(pass->getShaderText(), "vec4 keep(in vec4 inPixel)\n{\n    return inPixel;\n}\n");
    EXPECT_EQ(pass->getShaderText(), pass->getShaderText());
    // The hashed bytes are the function name directly followed by the transform's name, with no
    // separator or terminator, so renaming the function changes the identifier.
    EXPECT_EQ(pass->getId(), hashOf("keepNoOpColorSpaceTransform"));
    EXPECT_EQ(pass->getUniformCount(), 0);
    EXPECT_EQ(pass->getTextureCount(), 0);
    try {
        // FAIL is reached only when nothing is thrown. The message is compared as well, since an
        // empty pass and an index past the end report different texts.
        pass->getUniform(0);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No uniforms");
    }
    try {
        pass->getTextureDesc(0);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No textures");
    }
    // An empty function is accepted at construction; the exception comes when the text is asked
    // for and the function is called.
    const GPUShaderPassSimple empty({}, ShaderPassId{});
    EXPECT_THROW(empty.getShaderText(), std::bad_function_call);

    GPUTextureDesc texture;
    texture.componentType = 2;
    texture.counts[0] = 4, texture.counts[1] = 3, texture.counts[2] = 2, texture.counts[3] = 1;
    // 4 * 3 * 2 * 1 = 24 components of 2 bytes each make 48.
    EXPECT_EQ(texture.getDataSize(), 48u);
    EXPECT_EQ(GPUTextureDesc::bytesPerComponent(3), 4u);
    // An unknown component type gives size 0 instead of throwing.
    EXPECT_EQ(GPUTextureDesc::bytesPerComponent(9), 0u);
}

TEST(GPUShaderPassTest, DisplayPasses)
{
    DisplayTransform display(getSharedNoOpTransform());
    display.setScale({1, 2, 3, 4});
    display.setExposure(1.0f);
    display.setOffset({0.5f, 0, 0, 0});
    const auto pass = display.createGPUShaderPass(request("display", "u"));
    // The inner function is written out even for a no-op transform. It comes before the display
    // function because GLSL needs a function declared before it is called.
    const std::string noOp = "vec4 applyColorSpaceXform(in vec4 inPixel)\n{\n    return inPixel;\n}\n";
    std::string expected = noOp;
    // The order of the steps matters: scale, then offset, then the alpha clamp, then the
    // colour-space transform, which therefore sees colours already exposed and shifted.
    expected.append("\n"
                    "uniform vec4 u_scale;\nuniform vec4 u_offset;\n"
                    "vec4 display(in vec4 inPixel)\n{\n    vec4 outPixel;\n"
                    "    outPixel = inPixel;\n"
                    "    outPixel = outPixel * u_scale;\n"
                    "    outPixel = outPixel + u_offset;\n"
                    "    outPixel.a = clamp(outPixel.a, 0.0, 1.0);\n"
                    "    outPixel = applyColorSpaceXform(outPixel);\n"
                    "    return outPixel;\n}\n");
    EXPECT_EQ(pass->getShaderText(), expected);
    ASSERT_EQ(pass->getUniformCount(), 2);
    const GPUUniform scale = pass->getUniform(0);
    EXPECT_STREQ(scale.name, "u_scale");
    // The alternative is asserted before std::get<2>, which would otherwise throw and end the test
    // with a less telling message.
    ASSERT_EQ(scale.value.index(), 2u);
    EXPECT_EQ(std::get<2>(scale.value), (GPUFloat4{2, 4, 6, 8})); // alpha scaled by the exposure too
    EXPECT_STREQ(pass->getUniform(1).name, "u_offset");
    try {
        // With two uniforms, index 2 is the first one out of range.
        pass->getUniform(2);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Uniform index out of bounds");
    }
    const ShaderPassId inner = getSharedNoOpTransform()->createGPUShaderPass(request("applyColorSpaceXform"))->getId();
    // The hashed bytes are the function name, the name of the scale uniform, the channel view as
    // four bytes (0 by default) and the inner pass's 16 bytes, 34 in all.
    EXPECT_EQ(pass->getId(), hashOf("display" + std::string("u_scale") + le32(0) + idBytes(inner)));

    // Later changes do not reach the pass; scale, offset and exposure do not
    // enter the identifier.
    display.setScale({9, 9, 9, 9});
    EXPECT_EQ(std::get<2>(pass->getUniform(0).value), (GPUFloat4{2, 4, 6, 8}));
    // Equal identifiers therefore promise the same shader but not the same uniform values; those
    // must be read from the pass at hand.
    EXPECT_EQ(display.createGPUShaderPass(request("display", "u"))->getId(), pass->getId());

    // The Alpha view: no inner text, two uniforms, the id of a pass without
    // transform.
    display.setChannelView(ChannelView::Alpha);
    const auto alphaPass = display.createGPUShaderPass(request("display", "u"));
    EXPECT_EQ(alphaPass->getShaderText().find("applyColorSpaceXform"), std::string::npos);
    EXPECT_NE(alphaPass->getShaderText().find("    outPixel = inPixel.aaaa;\n"), std::string::npos);
    EXPECT_EQ(alphaPass->getUniformCount(), 2);
    EXPECT_EQ(alphaPass->getTextureCount(), 0);
    DisplayTransform bare;
    bare.setChannelView(ChannelView::Alpha);
    EXPECT_EQ(bare.createGPUShaderPass(request("display", "u"))->getId(), alphaPass->getId());
    // View 4 takes the place of 0 and no inner identifier follows, which leaves 18 bytes.
    EXPECT_EQ(alphaPass->getId(), hashOf("displayu_scale" + le32(4)));
    // These views repeat one colour channel but keep the pixel's own alpha, unlike the Alpha
    // view's aaaa.
    const std::pair<ChannelView, const char*> lines[] = {
        {ChannelView::R, "inPixel.rrra"}, {ChannelView::G, "inPixel.ggga"}, {ChannelView::B, "inPixel.bbba"}};
    for (const auto& [view, line] : lines) {
        bare.setChannelView(view);
        EXPECT_NE(bare.createGPUShaderPass(request())->getShaderText().find(line), std::string::npos);
    }
}

TEST(SpookyHashTest, PublishedValuesAndIncrementalUse)
{
    // Values of the published SpookyHash V2 reference for bytes i * 7 + 3 and
    // the shader pass seeds, covering the short path, whole blocks and the
    // final partial blocks.
    struct Known
    {
        std::size_t length;
        std::uint64_t first;
        std::uint64_t second;
    };
    // SpookyHash works in blocks of 96 bytes and takes its short path below 192, so the lengths
    // sit on and beside multiples of 96: 191, 192 and 193, for example.
    const Known known[] = {
        {0, 0x246abdb733d2c5daull, 0x2ed7bea7e7d118a3ull},   {1, 0x9ddd8bd13d15a83bull, 0x329eee34fd714da4ull},
        {3, 0x4c30823e87419dafull, 0x57bc03c0f530d739ull},   {4, 0x138354cf616c92a2ull, 0x7e1998143e607907ull},
        {7, 0x1d3482e0ed1d418bull, 0xbd39775809b20de3ull},   {8, 0x71a42b21ba44db48ull, 0x26fd24742f7811dfull},
        {11, 0xa2bf37098c5dfa17ull, 0xdb17ba435146d320ull},  {12, 0x60cc00b78c4dd417ull, 0x1f0fb10a017ebf32ull},
        {15, 0x437e83c5d666a1c2ull, 0x1c1eea6854a48422ull},  {16, 0xec5a801c441e6857ull, 0xae1ff5f903ec332cull},
        {31, 0x0a75b42e062aadf1ull, 0x4adf3c0973e1de61ull},  {32, 0xc826b90a1557ceeaull, 0xae7e72a155c3b33cull},
        {47, 0x38931d9f72dad2fbull, 0x0954a01aa267f017ull},  {95, 0x38aa81ff10015794ull, 0x99b7527cf612e108ull},
        {96, 0x3e5fc441c8f06538ull, 0xf9ca511de3d497a1ull},  {191, 0xcf4cbf7fb7c4e3a0ull, 0x98cb725bd01a4104ull},
        {192, 0x74081f4625252d37ull, 0x79254c49ae97edfcull}, {193, 0xe66eb01a82e9fe2eull, 0x0feea2ffabacace9ull},
        {200, 0xd5eb0743d73624dfull, 0x1eda94ea9001a0e6ull}, {287, 0x4d5cfdb2e6926168ull, 0x6555e79a9a242457ull},
        {288, 0x5bf90c24bec56282ull, 0x1ee1638abe02880eull}, {300, 0x51672509c0bc9e8eull, 0x6844ca34638e248bull},
        {383, 0x9ac28fbd669e8453ull, 0x5ddb562f94c28b5dull}, {384, 0x03937a545c76c260ull, 0x3868bd6051265060ull},
        {385, 0xb339afbd0b9141d8ull, 0x7896fb359bd7c7c4ull}, {599, 0x884b5e21b7c3f84cull, 0x86d14f95ac8762c0ull},
    };
    // 600 bytes cover the longest length asked for, 599. The values wrap at 256: index 37 gives
    // 262, stored as 6.
    std::vector<std::uint8_t> bytes(600);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    for (const Known& k : known) {
        // Seeded again for each row, because the previous call left its result in these variables.
        std::uint64_t a = ShaderPassSeed1, b = ShaderPassSeed2;
        SpookyHash::Hash128(bytes.data(), k.length, &a, &b);
        EXPECT_EQ(a, k.first) << k.length;
        EXPECT_EQ(b, k.second) << k.length;
    }
    // Seed 0: the low word of the first result of bytes i + 128.
    const std::uint8_t counting[3] = {128, 129, 130};
    std::uint64_t a = 0, b = 0;
    SpookyHash::Hash128(counting, 3, &a, &b);
    EXPECT_EQ(std::uint32_t(a), 0x35bc5fbfu);

    // Any split over Update gives the one-shot result, and Final can be asked
    // in between without disturbing what follows.
    for (std::size_t length : {0u, 5u, 100u, 191u, 192u, 250u, 500u, 599u}) {
        // The one-shot result is the reference for the splits below, so its seeds must be the ones
        // makeShaderPassHash starts from.
        std::uint64_t x = ShaderPassSeed1, y = ShaderPassSeed2;
        SpookyHash::Hash128(bytes.data(), length, &x, &y);
        // A piece of 1000 exceeds the longest length and gives a single Update. For length 0 the
        // inner loop does not run, so the identifier comes from the seeds alone.
        for (std::size_t piece : {1u, 7u, 96u, 191u, 1000u}) {
            SpookyHash hash = makeShaderPassHash();
            for (std::size_t done = 0; done < length; done += piece) {
                // The last piece is cut to what remains: 250 bytes in pieces of 96 go in as 96, 96
                // and 58.
                hash.Update(bytes.data() + done, std::min(piece, length - done));
                std::uint64_t ignored1, ignored2;
                // Asked for after each piece, so if Final altered the running state, the
                // identifier below would come out wrong.
                hash.Final(&ignored1, &ignored2);
            }
            const ShaderPassId id = hash.id();
            EXPECT_EQ(id, (ShaderPassId{x, y})) << length << " in pieces of " << piece;
        }
    }
}
