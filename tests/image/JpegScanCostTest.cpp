// What the scans of a JPEG file cost libjpeg, read from its bytes before it
// decodes them: files libjpeg itself writes, however many scans their
// progression takes, are read; files whose scans pass over the image far
// more often than any encoder's are refused, whatever they name.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "LibjpegFiles.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::JpegComponent;
using ImageTests::JpegScan;

namespace {

// The same script for each of several components, one after the other.
std::vector<JpegScan> forEachComponent(const std::vector<JpegScan>& script, int components)
{
    std::vector<JpegScan> all;
    for (int c = 0; c < components; ++c)
        for (JpegScan scan : script) {
            scan.components = {c};
            all.push_back(scan);
        }
    return all;
}

// The file with the scan at `index` repeated `repeats` times behind the
// last one.
QByteArray repeatingScan(const QByteArray& file, std::size_t index, int repeats)
{
    const ImageTests::JpegParts parts = ImageTests::jpegParts(file);
    if (index >= parts.scans.size())
        return {};
    const auto [at, end] = parts.scans[index];
    const qsizetype last = parts.scans.back().second;
    return file.left(last) + file.mid(at, end - at).repeated(repeats) + file.mid(last);
}

} // namespace

TEST(JpegScanCostTest, ProgressionsLibjpegWritesAreRead)
{
    // A scan that sends one coefficient costs a block far less than one
    // that sends all 64: 127 scans of one coefficient each (and a
    // refinement of each), which libjpeg decodes without a warning, are no
    // 127 passes over the image.
    struct Written
    {
        const char* name;
        QByteArray bytes;
        std::size_t scans;
    };
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const std::vector<JpegComponent> colour{{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};
    const std::vector<JpegScan> perCoefficient = ImageTests::scanPerCoefficientScript();
    const std::vector<Written> files{
        {"grey, a scan for each coefficient and each refinement",
         ImageTests::libjpegWrite(256, 192, grey, perCoefficient), 127},
        {"three components, subsampled, each sent coefficient by coefficient",
         ImageTests::libjpegWrite(256, 192, colour, forEachComponent(perCoefficient, 3)), 381},
        {"grey, successive approximation down to the last bit of every coefficient",
         ImageTests::libjpegWrite(256, 192, grey,
                                  {{{0}, 0, 0, 0, 3}, {{0}, 1, 63, 0, 3}, {{0}, 0, 0, 3, 2}, {{0}, 1, 63, 3, 2},
                                   {{0}, 0, 0, 2, 1}, {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}}),
         8},
    };
    FreeimageSurfaceCodecFactory factory;
    for (const Written& file : files) {
        ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
        ASSERT_EQ(ImageTests::jpegParts(file.bytes).scans.size(), file.scans) << file.name;
        long warnings = -1;
        ASSERT_TRUE(ImageTests::libjpegDecodes(file.bytes, warnings)) << file.name;
        EXPECT_EQ(warnings, 0) << file.name;
        EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file.bytes)) << file.name;
        Ptv::Surfaces::Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, file.bytes, "jpg", out)) << file.name;
        EXPECT_EQ(out->desc.width, 256u) << file.name;
        EXPECT_EQ(out->desc.height, 192u) << file.name;
    }
}

TEST(JpegScanCostTest, ScansPassingOverTheImageTooOftenAreRefused)
{
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const QByteArray perCoefficient = ImageTests::libjpegWrite(256, 192, grey, ImageTests::scanPerCoefficientScript());
    ASSERT_FALSE(perCoefficient.isEmpty());

    // Two components of one identifier: libjpeg decodes the first that
    // carries it for every scan that names it, whatever the last is. The
    // first of these has 16 times the blocks of the second.
    const QByteArray twoComponents = ImageTests::libjpegWrite(
        256, 192, {{1, 4, 4}, {2, 1, 1}},
        {{{0}, 0, 0, 0, 0}, {{1}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}}, true);
    ASSERT_FALSE(twoComponents.isEmpty());
    const ImageTests::JpegParts parts = ImageTests::jpegParts(twoComponents);
    ASSERT_EQ(parts.scans.size(), 4u);
    QByteArray oneIdentifier = twoComponents.left(parts.headerEnd);
    const qsizetype frame = oneIdentifier.indexOf(QByteArray::fromHex("FFC2"));
    ASSERT_GT(frame, 0);
    ASSERT_EQ(oneIdentifier.at(frame + 10 + 3), char(2)); // the second component's identifier
    oneIdentifier[frame + 10 + 3] = char(1);
    {
        const auto [dcAt, dcEnd] = parts.scans[0];
        const auto [acAt, acEnd] = parts.scans[2];
        oneIdentifier += twoComponents.mid(dcAt, dcEnd - dcAt) + twoComponents.mid(acAt, acEnd - acAt).repeated(1000)
                         + QByteArray::fromHex("FFD9");
    }
    EXPECT_LT(oneIdentifier.size(), 64 * 1024);

    const std::vector<ImageTests::HostileImage> hostile{
        {"a scan of one coefficient repeated 4000 times", repeatingScan(perCoefficient, 126, 4000), "jpg"},
        {"two components of one identifier, the larger's scan repeated 1000 times", oneIdentifier, "jpg"},
    };
    for (const ImageTests::HostileImage& file : hostile) {
        ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
        EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, file.bytes)) << file.name;
    }
    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, hostile);

    // A hundred repeats of a scan of one coefficient cost less than the
    // bound.
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(perCoefficient, 126, 100)));
}

namespace {

// Successive approximation taken as far as libjpeg writes it: the DC
// coefficient and each AC coefficient alone sent from bit `al` on, then
// refined a bit at a time down to the last, for each component in turn.
std::vector<JpegScan> everyBitAlone(int al, int components)
{
    std::vector<JpegScan> script;
    for (int c = 0; c < components; ++c) {
        for (int k = 0; k < 64; ++k) {
            script.push_back({{c}, k, k, 0, al});
            for (int bit = al; bit > 0; --bit)
                script.push_back({{c}, k, k, bit, bit - 1});
        }
    }
    return script;
}

} // namespace

TEST(JpegScanCostTest, EveryBitOfEveryCoefficientSentAloneIsRead)
{
    // A scan for each bit of each coefficient, from bit 8, 9 or 10 down:
    // libjpeg writes and reads these without a warning, 576 to 704 scans
    // for a grey image, 2,112 for three components at 4:2:0. Fully
    // refined, they come out as the same image sent in one sequential
    // scan.
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const std::vector<JpegComponent> colour{{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};
    const std::vector<JpegScan> greyBaseline{{{0}, 0, 63, 0, 0}};
    const std::vector<JpegScan> colourBaseline{{{0, 1, 2}, 0, 63, 0, 0}};
    FreeimageSurfaceCodecFactory factory;
    for (const bool inColour : {false, true}) {
        const std::vector<JpegComponent>& components = inColour ? colour : grey;
        const QByteArray baseline = ImageTests::libjpegWrite(256, 192, components, inColour ? colourBaseline : greyBaseline);
        ASSERT_FALSE(baseline.isEmpty());
        Ptv::Surfaces::Surface::SPtr expected;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, baseline, "jpg", expected));
        for (const int al : {8, 9, 10}) {
            const std::string name = std::string(inColour ? "4:2:0 colour" : "grey") + ", from bit " + std::to_string(al);
            SCOPED_TRACE(name);
            const QByteArray file =
                ImageTests::libjpegWrite(256, 192, components, everyBitAlone(al, int(components.size())));
            ASSERT_FALSE(file.isEmpty());
            ASSERT_EQ(ImageTests::jpegParts(file).scans.size(), std::size_t(64 * (al + 1) * components.size()));
            long warnings = -1;
            ASSERT_TRUE(ImageTests::libjpegDecodes(file, warnings));
            EXPECT_EQ(warnings, 0);
            EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file));
            Ptv::Surfaces::Surface::SPtr out;
            ASSERT_TRUE(ImageTests::readWithFreeImage(factory, file, "jpg", out));
            ASSERT_EQ(out->desc.width, expected->desc.width);
            ASSERT_EQ(out->desc.height, expected->desc.height);
            ASSERT_EQ(out->desc.stride, expected->desc.stride);
            ASSERT_EQ(out->desc.format, expected->desc.format);
            // The coefficients are the baseline's to the last bit; the
            // inverse transforms may round a level apart.
            const std::size_t rowBytes = std::size_t(std::llabs(expected->desc.stride));
            int largest = 0;
            for (std::uint32_t y = 0; y < out->desc.height; ++y)
                for (std::size_t x = 0; x < rowBytes; ++x)
                    largest = std::max(largest, std::abs(int(out->row(y)[x]) - int(expected->row(y)[x])));
            EXPECT_LE(largest, 1);
        }
    }
}

TEST(JpegScanCostTest, BitsSentAgainAreWeighed)
{
    // The last coefficient sent from bit 10 and refined to the end, then
    // the same again and again: the first time is free, every other costs
    // what it decodes, refinements included.
    std::vector<JpegScan> once{{{0}, 0, 0, 0, 0}};
    for (int bit = 10; bit >= 0; --bit)
        once.push_back(bit == 10 ? JpegScan{{0}, 63, 63, 0, 10} : JpegScan{{0}, 63, 63, bit + 1, bit});
    const QByteArray file = ImageTests::libjpegWrite(256, 192, {{1, 1, 1}}, once);
    ASSERT_FALSE(file.isEmpty());
    const ImageTests::JpegParts parts = ImageTests::jpegParts(file);
    ASSERT_EQ(parts.scans.size(), once.size());
    const auto [firstAt, ignored] = parts.scans[1];
    const qsizetype last = parts.scans.back().second;
    const QByteArray rounds = file.mid(firstAt, last - firstAt);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file));
    // 11 scans of one coefficient cost 99 a block; 64 passes 4,608.
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file.left(last) + rounds.repeated(40) + file.mid(last)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, file.left(last) + rounds.repeated(60) + file.mid(last)));
}

TEST(JpegScanCostTest, ScansBringingNothingNewOnTopOfALongProgressionAreWeighedWithIt)
{
    // Every bit of every coefficient of a grey image sent alone from bit
    // 10 (704 scans of one coefficient, cost 6,336 a block), then its last
    // scan again and again (9 a block each): all the scans together may
    // cost what sending every bit from bit 13 does (896 scans, 8,064), so
    // 150 repeats are read and 250 are not, though they alone cost less
    // than 64 passes (4,608).
    const QByteArray file = ImageTests::libjpegWrite(256, 192, {{1, 1, 1}}, everyBitAlone(10, 1));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(ImageTests::jpegParts(file).scans.size(), 704u);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(file, 703, 150)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(file, 703, 250)));

    // The longest progression libjpeg reads: each AC coefficient of a flat
    // grey image (its bits all 0, so that every first scan and every
    // refinement is the same run of ends of band) sent from bit 13, the DC
    // one from bit 10: 893 scans, cost 8,037 a block. Three repeats fit on
    // top, a fourth does not.
    const QByteArray flat = ImageTests::libjpegWrite(256, 192, {{1, 1, 1}}, everyBitAlone(10, 1), true);
    const ImageTests::JpegParts parts = ImageTests::jpegParts(flat);
    ASSERT_EQ(parts.scans.size(), 704u);
    // The scan at `index`, its Ah and Al replaced unless `ahAl` is -1.
    const auto scan = [&](std::size_t index, int ahAl) {
        QByteArray bytes = flat.mid(parts.scans[index].first, parts.scans[index].second - parts.scans[index].first);
        const qsizetype start = bytes.indexOf(QByteArray("\xFF\xDA", 2));
        if (ahAl >= 0 && start >= 0 && start + 9 < bytes.size())
            bytes[start + 9] = static_cast<char>(ahAl); // grey: Ah and Al follow Ss and Se
        return bytes;
    };
    QByteArray longest = flat.left(parts.headerEnd);
    std::size_t scans = 0;
    for (std::size_t k = 0; k < 64; ++k) {
        for (std::size_t j = 0; j < 11; ++j) {
            const std::size_t index = k * 11 + j;
            if (k == 0 || j != 0) {
                longest += scan(index, -1);
                ++scans;
                continue;
            }
            longest += scan(index, 0x0D);
            for (const int ahAl : {0xDC, 0xCB, 0xBA})
                longest += scan(index + 1, ahAl);
            scans += 4;
        }
    }
    longest += flat.mid(parts.scans.back().second);
    ASSERT_EQ(scans, 893u);
    long warnings = -1;
    EXPECT_TRUE(ImageTests::libjpegDecodes(longest, warnings));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, longest));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(longest, 892, 3)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(longest, 892, 4)));
}

TEST(JpegScanCostTest, ArithmeticCodedScansAreWeighedByWhatLibjpegDoesWithThem)
{
    // libjpeg decodes an arithmetic-coded scan of one coefficient at about
    // twice the cost of its Huffman-coded twin (a decision for every block,
    // where Huffman codes give a run of ends of band at once), and the
    // arithmetic file is a twentieth of the size: the every-bit
    // progression of a flat 2816 x 2816 grey image (704 scans) takes 17 KB
    // arithmetic coded. The decodes of a file may cost what those of the
    // costliest Huffman-coded file of its size do, so the arithmetic file
    // is refused and its Huffman twin, of 195 KB, read; small arithmetic
    // files of every progression are read, pixels as their Huffman twins.
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const QByteArray huffman = ImageTests::libjpegWrite(2816, 2816, grey, everyBitAlone(10, 1), true);
    const QByteArray arithmetic = ImageTests::libjpegWrite(2816, 2816, grey, everyBitAlone(10, 1), true, true);
    ASSERT_FALSE(huffman.isEmpty());
    ASSERT_FALSE(arithmetic.isEmpty());
    ASSERT_EQ(ImageTests::jpegParts(arithmetic).scans.size(), 704u);
    EXPECT_LT(arithmetic.size(), 32 * 1024);
    EXPECT_GT(huffman.size(), 128 * 1024);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, huffman));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, arithmetic));
    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, {{"arithmetic-coded 2816 x 2816 grey of 704 scans", arithmetic, "jpg"}});

    const std::vector<JpegComponent> colour{{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};
    for (const bool inColour : {false, true}) {
        const std::vector<JpegComponent>& components = inColour ? colour : grey;
        for (const auto& script : {std::vector<JpegScan>{{inColour ? std::vector<int>{0, 1, 2} : std::vector<int>{0}, 0, 63, 0, 0}},
                                   everyBitAlone(10, int(components.size()))}) {
            SCOPED_TRACE(std::string(inColour ? "4:2:0 colour" : "grey") + ", " + std::to_string(script.size()) + " scans");
            const QByteArray small = ImageTests::libjpegWrite(256, 192, components, script, false, true);
            const QByteArray twin = ImageTests::libjpegWrite(256, 192, components, script);
            ASSERT_FALSE(small.isEmpty());
            EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, small));
            Ptv::Surfaces::Surface::SPtr out, expected;
            ASSERT_TRUE(ImageTests::readWithFreeImage(factory, small, "jpg", out));
            ASSERT_TRUE(ImageTests::readWithFreeImage(factory, twin, "jpg", expected));
            ASSERT_EQ(out->desc.height, expected->desc.height);
            ASSERT_EQ(out->desc.stride, expected->desc.stride);
            const std::size_t rowBytes = std::size_t(std::llabs(expected->desc.stride));
            for (std::uint32_t y = 0; y < out->desc.height; ++y)
                ASSERT_EQ(std::memcmp(out->row(y), expected->row(y), rowBytes), 0) << "row " << y;
        }
    }
}
