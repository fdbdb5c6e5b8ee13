/*
 * Tests how a graph's icon is stored and read back through its controller. An image is encoded as
 * PNG, compressed and turned into Base64 text, with the PNG's length and the format name kept
 * beside it; reading goes the other way and gives a null image if a stage fails. The tests also
 * write these fields directly, to stand for other writers and damaged data. Changes made by the
 * controller run as commands on the fixture's services, so undo and the command count can be
 * checked.
 */
#include "ResourcesFixture.h"

#include <QBuffer>
#include <QUrl>
#include <QtEndian>

#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/resources/IconController.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::IconController;

// Puts one graph into the fixture's package and works on the icon among its attributes.
class IconControllerTest : public ResourcesTest::ResourcesFixture
{
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        graph = new Graph();
        graph->identifier.setValueNoHistory("g");
        package->content.pushBackNoHistory(graph);
    }

    // The icon is part of the graph, so the reference lives only as long as the graph, and graph
    // must not be null.
    Icon& icon() const { return graph->attributes.icon; }

    /// A small image with distinct pixels.
    static QImage sampleIcon()
    {
        // This format stores colour unmultiplied by alpha, so the half-transparent pixels keep
        // exact values. The alpha runs 255, 195, 135 from left to right, which shows whether
        // transparency survives.
        QImage image(3, 2, QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgba(40 * x, 100 * y, 7, 255 - 60 * x));
        }
        return image;
    }

    // Must encode as the controller does, with default quality, since the tests compare its result
    // with the stored data byte for byte.
    static QByteArray pngOf(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png", -1);
        return bytes;
    }

    static bool samePixels(const QImage& a, const QImage& b)
    {
        // Two null images would compare equal, so a null first image is turned down. Converting
        // both sides lets a decoder choose another pixel format.
        return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    }

    Graph* graph = nullptr;
};

TEST_F(IconControllerTest, StoresTheImageAsCompressedPng)
{
    IconController controller(&icon());
    int changes = 0;
    QObject::connect(&controller, &IconController::iconChangedSignal, [&] { ++changes; });

    const QImage image = sampleIcon();
    ASSERT_TRUE(controller.setImage(image));
    EXPECT_EQ(lastCommandName(), QStringLiteral("Change graph icon"));
    EXPECT_EQ(changes, 1);

    const QByteArray png = pngOf(image);
    EXPECT_EQ(icon().format.value(), "png");
    // The recorded length is that of the PNG itself, not of the compressed bytes or the Base64
    // text.
    EXPECT_EQ(icon().datalength.value(), unsigned(png.size()));
    // Base64 of a 4-byte big-endian length and the zlib stream.
    const QByteArray compressed = QByteArray::fromBase64(QByteArray::fromStdString(icon().strdata.value()));
    // Guards the read of the 4-byte header that follows.
    ASSERT_GE(compressed.size(), 4);
    EXPECT_EQ(qFromBigEndian<quint32>(compressed.constData()), quint32(png.size()));
    EXPECT_EQ(qUncompress(compressed), png);

    EXPECT_EQ(controller.getImageData(), png);
    EXPECT_TRUE(samePixels(controller.getImage(), image));
}

// Takes the icon through a package file and back, so the text form has to survive writing and
// parsing.
TEST_F(IconControllerTest, AnIconWrittenSavedAndReloadedGivesTheSamePixels)
{
    const QImage image = sampleIcon();
    {
        IconController controller(&icon());
        ASSERT_TRUE(controller.setImage(image));
    }
    const QString file = path("icons.mvx");
    package->formatVersion.setValueNoHistory("1.1.0.202501");
    package->updaterVersion.setValueNoHistory("1.1.0.202501");
    // The content and both version fields are set without history beforehand, as the package is
    // written straight from its present state.
    ASSERT_TRUE(Ptv::MVXDataControl::writePackage(*package, file, Ptv::Core::UrlAliases()));

    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    std::unique_ptr<Package> back(reader.read(QUrl::fromLocalFile(file), report));
    ASSERT_NE(back, nullptr) << report->toString(2).toStdString();
    ASSERT_EQ(back->content.size(), 1u);
    // The reader returns a new package; its graph is a separate object, so the pixels can only
    // come from the file.
    auto* reloaded = dynamic_cast<Graph*>(back->content.at(0));
    ASSERT_NE(reloaded, nullptr);
    const IconController controller(&reloaded->attributes.icon);
    EXPECT_EQ(reloaded->attributes.icon.format.value(), "png");
    EXPECT_TRUE(samePixels(controller.getImage(), image));
}

TEST_F(IconControllerTest, ANullImageClearsTheIconInOneUndoStep)
{
    IconController controller(&icon());
    ASSERT_TRUE(controller.setImage(sampleIcon()));
    // Kept for the undo below, which has to bring back all three fields in a single step.
    const std::string strdata = icon().strdata.value();
    const unsigned int length = icon().datalength.value();

    ASSERT_TRUE(controller.setImage(QImage()));
    EXPECT_EQ(lastCommandName(), QStringLiteral("Change graph icon"));
    EXPECT_EQ(icon().strdata.value(), "");
    EXPECT_EQ(icon().datalength.value(), 0u);
    EXPECT_EQ(icon().format.value(), "");
    EXPECT_TRUE(controller.getImage().isNull());
    EXPECT_TRUE(controller.getImageData().isEmpty());

    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(icon().strdata.value(), strdata);
    EXPECT_EQ(icon().datalength.value(), length);
    EXPECT_EQ(icon().format.value(), "png");
}

// The decoder must go by the bytes and cope with a format name other than the "png" that the
// controller writes.
TEST_F(IconControllerTest, TheFormatIsReadFromTheData)
{
    // An icon stored by another writer as JPEG with the format "jpg".
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "jpg"));
    // Same layering as the controller's own data: compressed with a length header, then Base64.
    icon().strdata.setValueNoHistory(qCompress(jpeg).toBase64().toStdString());
    icon().datalength.setValueNoHistory(unsigned(jpeg.size()));
    icon().format.setValueNoHistory("jpg");

    const IconController controller(&icon());
    const QImage loaded = controller.getImage();
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(8, 8));
}

TEST_F(IconControllerTest, DamagedOrCraftedDataGivesNoImage)
{
    const QByteArray png = pngOf(sampleIcon());
    // Valid streams whose length headers ask for 2 GB and 1 GB.
    QByteArray lying2G = qCompress(png);
    // Only the first four bytes are overwritten; the compressed stream behind them stays valid.
    // Reading must refuse on the claimed size and not try to allocate it.
    qToBigEndian<quint32>(0x7fffffffu, lying2G.data());
    QByteArray lying1G = qCompress(png);
    qToBigEndian<quint32>(0x40000000u, lying1G.data());

    struct Case
    {
        const char* name;
        std::string strdata;
        unsigned int datalength;
    };
    const Case cases[] = {
        {"length header of 2 GB", lying2G.toBase64().toStdString(), unsigned(png.size())},
        {"length header of 1 GB", lying1G.toBase64().toStdString(), unsigned(png.size())},
        {"recorded length differs from the data", qCompress(png).toBase64().toStdString(), unsigned(png.size()) + 1},
        {"not Base64", "%%%%", 4},
        {"not compressed data", QByteArray("hello world").toBase64().toStdString(), 11},
        {"compressed, but no image", qCompress("plain text").toBase64().toStdString(), 10},
    };
    // One controller serves all cases, so each read has to follow the fields as they are now.
    const IconController controller(&icon());
    for (const Case& c : cases) {
        icon().strdata.setValueNoHistory(c.strdata);
        icon().datalength.setValueNoHistory(c.datalength);
        EXPECT_TRUE(controller.getImage().isNull()) << c.name;
    }
    // A recorded length that matches the data reads (the last case's bytes
    // are no image, but they are the bytes).
    EXPECT_EQ(controller.getImageData(), QByteArray("plain text"));
}

TEST_F(IconControllerTest, AnImageThatCannotBeWrittenLeavesTheIconAlone)
{
    IconController controller(&icon());
    ASSERT_TRUE(controller.setImage(sampleIcon()));
    const std::string strdata = icon().strdata.value();
    const qsizetype commands = s.executed.size();

    // Wider than PNG writers accept.
    QImage tooWide(1000001, 1, QImage::Format_Mono);
    ASSERT_FALSE(tooWide.isNull());
    tooWide.fill(0);
    EXPECT_FALSE(controller.setImage(tooWide));
    // Encoding has to come before any command: a failure leaves no undo step and all stored fields
    // as they were.
    EXPECT_EQ(s.executed.size(), commands);
    EXPECT_EQ(icon().strdata.value(), strdata);
    EXPECT_EQ(icon().format.value(), "png");
    EXPECT_TRUE(samePixels(controller.getImage(), sampleIcon()));
}

TEST_F(IconControllerTest, AGoneIconIsLeftAlone)
{
    IconController controller(&icon());
    delete package->content.takeNoHistory(graph);
    // The graph is deleted, so the pointer is cleared, and icon() must not be called from here on.
    // The controller was built earlier and has to notice by itself that its icon is gone.
    graph = nullptr;
    EXPECT_FALSE(controller.setImage(sampleIcon()));
    EXPECT_TRUE(controller.getImage().isNull());
    EXPECT_TRUE(controller.getImageData().isEmpty());
}
