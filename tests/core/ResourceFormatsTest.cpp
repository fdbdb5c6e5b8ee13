#include "core/ResourceFormats.h"

#include "TestCodecFactories.h"

#include "image/surfaces/Surface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using Ptv::MVXDataControl::ResourceFormats;
using Format = ResourceFormats::Format;

namespace {

// Each test starts from a registry built over the test codecs.
struct ResourceFormatsTest : ::testing::Test
{
    void SetUp() override
    {
        TestCodecs::registerOnce();
        ResourceFormats::destroy();
        registry = ResourceFormats::instance();
        ASSERT_NE(registry, nullptr);
    }
    void TearDown() override { ResourceFormats::destroy(); }

    ResourceFormats* registry = nullptr;
};

Format format(const char* name, QStringList extensions)
{
    return Format(QString::fromLatin1(name), extensions);
}

QStringList names(const QList<Format>& formats)
{
    QStringList result;
    for (const Format& f : formats)
        result.append(f.name);
    return result;
}

} // namespace

TEST_F(ResourceFormatsTest, ImageFormatsGroupByDescription)
{
    const QList<Format> readable{
        format("JPEG", {QStringLiteral("jpg"), QStringLiteral("jpeg")}),
        format("PNG", {QStringLiteral("png")}),
        format("Raw surface", {QStringLiteral("surface")}),
        format("Test image", {QStringLiteral("timg")}),
    };
    EXPECT_EQ(ResourceFormats::imageFormats(1), readable);

    const QList<Format> writable{
        format("JPEG", {QStringLiteral("jpg")}),
        format("PNG", {QStringLiteral("png")}),
        format("Raw surface", {QStringLiteral("surface")}),
        format("Test image", {QStringLiteral("timg")}),
    };
    EXPECT_EQ(ResourceFormats::imageFormats(2), writable);

    // Both lists: a pair present in both is met twice.
    const QList<Format> both = ResourceFormats::imageFormats(3);
    ASSERT_EQ(both.size(), 4);
    EXPECT_EQ(both.first().extensions,
              (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpg")}));

    EXPECT_TRUE(ResourceFormats::imageFormats(0).isEmpty());
}

TEST_F(ResourceFormatsTest, ImageLabelsFiltersAndDefault)
{
    EXPECT_EQ(ResourceFormats::imageReadLabels(),
              (QStringList{QStringLiteral("JPEG (jpg jpeg)"), QStringLiteral("PNG (png)"),
                           QStringLiteral("Raw surface (surface)"), QStringLiteral("Test image (timg)")}));
    EXPECT_EQ(ResourceFormats::imageWriteFilters(),
              (QStringList{QStringLiteral("JPEG (*.jpg)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("Raw surface (*.surface)"), QStringLiteral("Test image (*.timg)")}));
    EXPECT_EQ(ResourceFormats::defaultImageWriteFormat(), format("PNG", {QStringLiteral("png")}));
}

TEST_F(ResourceFormatsTest, BuiltInKinds)
{
    EXPECT_EQ(registry->formats("bitmap"), ResourceFormats::imageFormats(1));
    EXPECT_EQ(registry->exportFormats("bitmap"), ResourceFormats::imageFormats(2));

    const QList<Format> fonts{format("TrueType Font", {QStringLiteral("ttf")}),
                              format("OpenType Font", {QStringLiteral("otf")})};
    EXPECT_EQ(registry->formats("font"), fonts);
    EXPECT_EQ(registry->exportFormats("font"), fonts);

    const QList<Format> svg{format("SVG", {QStringLiteral("svg")})};
    EXPECT_EQ(registry->formats("svg"), svg);
    EXPECT_EQ(registry->exportFormats("svg"), svg);

    // No scene loader reports a format here.
    EXPECT_TRUE(registry->formats("scene").isEmpty());
    EXPECT_TRUE(registry->exportFormats("scene").isEmpty());
    EXPECT_TRUE(registry->formats("unknown").isEmpty());
}

TEST_F(ResourceFormatsTest, EmptyKindConcatenatesAllKindsInByteOrder)
{
    QStringList expected = names(registry->formats("bitmap"));
    expected << QStringLiteral("TrueType Font") << QStringLiteral("OpenType Font") << QStringLiteral("SVG");
    EXPECT_EQ(names(registry->formats("")), expected);

    registry->registerExportFormats("Zeta", {format("Z", {QStringLiteral("z")})});
    // Byte order puts upper case first.
    EXPECT_EQ(registry->exportFormats("").first().name, QStringLiteral("Z"));
}

TEST_F(ResourceFormatsTest, RegisteredKinds)
{
    const Format ies = format("IES light profile", {QStringLiteral("ies")});
    registry->registerFormats("lightprofile", {ies});
    EXPECT_EQ(registry->formats("lightprofile"), QList<Format>{ies});
    EXPECT_TRUE(registry->exportFormats("lightprofile").isEmpty());

    // Appended without a duplicate check.
    registry->registerFormats("lightprofile", {ies});
    EXPECT_EQ(registry->formats("lightprofile").size(), 2);

    const Format mbsdf = format("Measured BSDF", {QStringLiteral("mbsdf")});
    registry->registerExportFormats("bsdfmeasurement", {mbsdf});
    EXPECT_TRUE(registry->formats("bsdfmeasurement").isEmpty());
    EXPECT_EQ(registry->exportFormats("bsdfmeasurement"), QList<Format>{mbsdf});
}

TEST_F(ResourceFormatsTest, KindOf)
{
    registry->registerExportFormats("bsdfmeasurement", {format("Measured BSDF", {QStringLiteral("mbsdf")})});
    struct Case
    {
        QStringList extensions;
        std::string kind;
    };
    const Case cases[] = {
        {{QStringLiteral("TTF")}, "font"},
        {{QStringLiteral("JPEG")}, "bitmap"},
        {{QStringLiteral("x"), QStringLiteral("svg")}, "svg"},
        {{QStringLiteral("mbsdf")}, "bsdfmeasurement"},
        {{QStringLiteral("xyz")}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry->kindOf(Format(QStringLiteral("any"), c.extensions)), c.kind)
            << c.extensions.join(QLatin1Char(',')).toStdString();
}

TEST_F(ResourceFormatsTest, UsableAfterDestroy)
{
    registry->registerFormats("lightprofile", {format("IES", {QStringLiteral("ies")})});
    ResourceFormats::destroy();

    // A fresh registry with the built-in kinds only, never a null pointer.
    ResourceFormats* again = ResourceFormats::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, ResourceFormats::instance());
    EXPECT_TRUE(again->formats("lightprofile").isEmpty());
    EXPECT_EQ(again->formats("svg").size(), 1);

    ResourceFormats::destroy();
    EXPECT_NE(ResourceFormats::instance(), nullptr);
}

TEST_F(ResourceFormatsTest, LoadsImagesThroughTheCodecRegistry)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("picture.jpeg"));
    const QString wrongContent = folder.filePath(QStringLiteral("other.jpeg"));
    const QString unknownSuffix = folder.filePath(QStringLiteral("picture.xyz"));
    ASSERT_TRUE(TestSupport::writeFile(image, TestCodecs::ImageTag + "pixels"));
    ASSERT_TRUE(TestSupport::writeFile(wrongContent, "not an image"));
    ASSERT_TRUE(TestSupport::writeFile(unknownSuffix, TestCodecs::ImageTag));

    EXPECT_TRUE(ResourceFormats::canLoadImage(image));
    EXPECT_FALSE(ResourceFormats::canLoadImage(wrongContent));
    EXPECT_FALSE(ResourceFormats::canLoadImage(unknownSuffix));
    EXPECT_FALSE(ResourceFormats::canLoadImage(folder.filePath(QStringLiteral("missing.jpeg"))));

    const auto surface = ResourceFormats::loadImage(image);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width(), 2u);
    EXPECT_EQ(surface->height(), 1u);

    EXPECT_FALSE(ResourceFormats::loadImage(wrongContent));
    EXPECT_FALSE(ResourceFormats::loadImage(folder.filePath(QStringLiteral("missing.jpeg"))));
}
