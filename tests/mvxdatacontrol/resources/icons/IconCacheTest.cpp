/*
 * Checks icon and pixmap caching through the process-wide IconCache, along with two painting
 * helpers: stack thumbnails and icons on a coloured background. The fixture tests write small
 * images of flat colours into a temporary folder, request them through the cache, and read single
 * pixels back to tell which part of the image was used. Several tests then delete or create the
 * file between two requests, so the second answer shows what was kept in memory. The helper tests
 * use pixmaps made in memory and need no files.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "mvxdatacontrol/resources/IconCache.h"
#include "mvxdatacontrol/resources/IconWithBackground.h"
#include "support/TestSupport.h"

using Ptv::Core::IconCache;

namespace {

// Indexed as [row][column], so a sheet can have at most four columns. The colours all differ, so a
// sampled pixel identifies its cell: cyan can only be row 1, column 0.
const QColor sheetColors[2][4] = {
    {Qt::red, Qt::green, Qt::blue, Qt::yellow},
    {Qt::cyan, Qt::magenta, Qt::gray, Qt::black},
};

/// A sprite sheet of 2 rows by the given columns of flat colour cells.
QImage makeSheet(int columns, int cell)
{
    QImage sheet(columns * cell, 2 * cell, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < columns; ++column)
            painter.fillRect(column * cell, row * cell, cell, cell, sheetColors[row][column]);
    }
    return sheet;
}

// Samples the middle, away from cell edges: a 32 by 32 pixmap is read at (16, 16). A null pixmap
// gives an invalid colour, so the comparison fails instead of crashing.
QColor centreColor(const QPixmap& pixmap)
{
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// The rectangle covers the whole 20 by 10 drawing, so the centre is pure green at whatever size it
// is rendered.
const QByteArray squareSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                             "<rect x='0' y='0' width='20' height='10' fill='#00ff00'/></svg>";

} // namespace

class IconCacheTest : public testing::Test
{
protected:
    // QPixmap needs a running QGuiApplication. QPixmapCache is shared by the whole process, so it
    // is emptied to keep pixmaps of an earlier test from answering a request here.
    void SetUp() override
    {
        ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(dir.isValid());
        QPixmapCache::clear();
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Each test gets a folder of its own, so equal names such as sheet.png in two tests are
    // different paths for the cache, which outlives the test.
    QTemporaryDir dir;
};

TEST_F(IconCacheTest, SpriteSheetCellsByStateAndMode)
{
    // States Off and On, modes Normal and Active: a 64 by 64 sheet of 32 by
    // 32 cells; row 0 is Off, row 1 is On; columns Normal then Active.
    ASSERT_TRUE(makeSheet(2, 32).save(path("sheet.png")));
    const QIcon icon = IconCache::instance().getIcon(path("sheet.png"), IconCache::OnBit | IconCache::OffBit,
                                                     IconCache::NormalBit | IconCache::ActiveBit);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(centreColor(icon.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off)), QColor(Qt::red));
    EXPECT_EQ(centreColor(icon.pixmap(QSize(32, 32), QIcon::Active, QIcon::Off)), QColor(Qt::green));
    EXPECT_EQ(centreColor(icon.pixmap(QSize(32, 32), QIcon::Normal, QIcon::On)), QColor(Qt::cyan));
    EXPECT_EQ(centreColor(icon.pixmap(QSize(32, 32), QIcon::Active, QIcon::On)), QColor(Qt::magenta));
}

TEST_F(IconCacheTest, ColumnsFollowTheModeOrderNotTheBitOrder)
{
    // Normal, Disabled and Selected: columns Normal, Disabled, Selected (the
    // Active column is absent); only the On row. The remainder of a width
    // that is no multiple of the columns is not used.
    QImage sheet(3 * 10 + 2, 10, QImage::Format_ARGB32);
    // The sheet is 32 pixels wide for three columns: 32 / 3 gives cells of 10, leaving x = 30 and
    // 31 over. Those are painted white so that they would stand out if used.
    QPainter painter(&sheet);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (int column = 0; column < 3; ++column)
        painter.fillRect(column * 10, 0, 10, 10, colors[column]);
    painter.fillRect(30, 0, 2, 10, Qt::white);
    painter.end();
    ASSERT_TRUE(sheet.save(path("modes.png")));

    const QIcon icon = IconCache::instance().getIcon(
        path("modes.png"), IconCache::OnBit, IconCache::NormalBit | IconCache::DisabledBit | IconCache::SelectedBit);
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>{QSize(10, 10)});
    EXPECT_EQ(centreColor(icon.pixmap(QSize(10, 10), QIcon::Normal, QIcon::On)), QColor(Qt::red));
    // Qt derives a missing Disabled pixmap from another mode, so a plain null check would prove
    // little. Green shows that the second column was really read.
    EXPECT_EQ(centreColor(icon.pixmap(QSize(10, 10), QIcon::Disabled, QIcon::On)), QColor(Qt::green));
    EXPECT_EQ(centreColor(icon.pixmap(QSize(10, 10), QIcon::Selected, QIcon::On)), QColor(Qt::blue));
    EXPECT_TRUE(icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
}

TEST_F(IconCacheTest, ARequestWithoutStateOrModeGivesAnEmptyIcon)
{
    ASSERT_TRUE(makeSheet(2, 8).save(path("sheet.png")));
    // The file exists and is readable, so the null icons below come from the flags alone.
    EXPECT_TRUE(IconCache::instance().getIcon(path("sheet.png"), 0, IconCache::NormalBit).isNull());
    EXPECT_TRUE(IconCache::instance().getIcon(path("sheet.png"), IconCache::OnBit, 0).isNull());
    EXPECT_TRUE(IconCache::instance().getIcon(path("sheet.png"), 64, 256).isNull()); // foreign bits only
}

TEST_F(IconCacheTest, AFileThatAppearsLaterIsReadThen)
{
    const QString file = path("late.png");
    // This failed request must not be remembered, or the request after the file is written would
    // still give a null icon.
    EXPECT_TRUE(IconCache::instance().getIcon(file, IconCache::OffBit, IconCache::NormalBit).isNull());
    ASSERT_TRUE(makeSheet(1, 16).save(file));
    const QIcon icon = IconCache::instance().getIcon(file, IconCache::OffBit, IconCache::NormalBit);
    ASSERT_FALSE(icon.isNull());
    // Only the Off row is requested, so the 16 by 32 image is one cell at its full height, not two
    // of 16.
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(16, 32)});

    // Once read, the icon stays cached: the file is not read again.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(IconCache::instance().getIcon(file, IconCache::OffBit, IconCache::NormalBit).isNull());
}

TEST_F(IconCacheTest, SvgSheetsAreRenderedAtTheirSizeWhenNamedInLowerCase)
{
    ASSERT_TRUE(TestSupport::writeFile(path("a.svg"), squareSvg));
    const QIcon svg = IconCache::instance().getIcon(path("a.svg"), IconCache::OffBit, IconCache::NormalBit);
    EXPECT_EQ(svg.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(20, 10)});
    EXPECT_EQ(centreColor(svg.pixmap(QSize(20, 10))), QColor(0, 255, 0));

    // A sheet named ".SVG" is read as a raster image (here a PNG file),
    // while a pixmap request takes the same name as SVG, which it is not.
    ASSERT_TRUE(makeSheet(1, 6).save(path("b.SVG"), "PNG"));
    EXPECT_FALSE(IconCache::instance().getIcon(path("b.SVG"), IconCache::OffBit, IconCache::NormalBit).isNull());
    EXPECT_TRUE(IconCache::instance().getPixmap(path("b.SVG"), QSize(6, 6)).isNull());
}

TEST_F(IconCacheTest, PixmapsOfAGivenSize)
{
    ASSERT_TRUE(TestSupport::writeFile(path("a.SVG"), squareSvg));
    // The result has exactly the requested size, although the drawing is twice as wide as it is
    // high.
    const QPixmap svg = IconCache::instance().getPixmap(path("a.SVG"), QSize(40, 40));
    EXPECT_EQ(svg.size(), QSize(40, 40));
    EXPECT_EQ(svg.toImage().pixelColor(20, 20), QColor(0, 255, 0));
    ASSERT_TRUE(QFile::remove(path("a.SVG")));
    EXPECT_EQ(IconCache::instance().getPixmap(path("a.SVG"), QSize(40, 40)).size(), QSize(40, 40)); // cached
    // An SVG is kept per requested size: 40 by 40 is still answered after the removal, but 8 by 8
    // would have to be rendered from the file again.
    EXPECT_TRUE(IconCache::instance().getPixmap(path("a.SVG"), QSize(8, 8)).isNull());             // file gone

    ASSERT_TRUE(makeSheet(2, 4).save(path("r.png")));
    EXPECT_EQ(IconCache::instance().getPixmap(path("r.png"), QSize(3, 5)).size(), QSize(3, 5));
    // The unscaled image is kept: a new size needs no file.
    ASSERT_TRUE(QFile::remove(path("r.png")));
    const QPixmap scaled = IconCache::instance().getPixmap(path("r.png"), QSize(80, 40));
    EXPECT_EQ(scaled.size(), QSize(80, 40));
    // The 8 by 8 sheet is stretched 10 times across and 5 times down, so (10, 10) comes from
    // source pixel (1, 2), inside the red 4 by 4 cell.
    EXPECT_EQ(scaled.toImage().pixelColor(10, 10), QColor(Qt::red));

    ASSERT_TRUE(TestSupport::writeFile(path("bad.svg"), "<svg"));
    EXPECT_TRUE(IconCache::instance().getPixmap(path("bad.svg"), QSize(8, 8)).isNull());
    // A file that appears after a failed request is read then.
    ASSERT_TRUE(TestSupport::writeFile(path("bad.svg"), squareSvg));
    EXPECT_FALSE(IconCache::instance().getPixmap(path("bad.svg"), QSize(8, 8)).isNull());
    EXPECT_TRUE(IconCache::instance().getPixmap(path("missing.png"), QSize(8, 8)).isNull());
}

TEST_F(IconCacheTest, NamedPixmaps)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::blue);
    // Expects that nothing is registered under this name yet.
    EXPECT_TRUE(IconCache::instance().getExternalPixmap(QStringLiteral("logo")).isNull());
    IconCache::instance().insertExternalPixmap(QStringLiteral("logo"), pixmap);
    EXPECT_EQ(IconCache::instance().getExternalPixmap(QStringLiteral("logo")).size(), QSize(4, 4));
    QPixmap found;
    // External names are stored with the prefix "(ext)", while insertPixmap uses the key as given.
    // That keeps the two apart: "plain" below is in QPixmapCache but is not found as an external
    // pixmap.
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("(ext)logo"), &found));

    EXPECT_TRUE(IconCache::instance().insertPixmap(QStringLiteral("plain"), pixmap));
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("plain"), &found));
    EXPECT_TRUE(IconCache::instance().getExternalPixmap(QStringLiteral("plain")).isNull());
}

TEST_F(IconCacheTest, StackThumbnails)
{
    struct Case
    {
        int count;
        bool backCard;  // the third card's corner is drawn
        bool frontCard; // the front card is drawn
        bool badge;
    };
    // The thresholds are 1 for the front card, 2 for the badge and 3 for the back card. Zero and
    // negative counts still give a 64 by 64 image, with nothing drawn at the sampled points.
    const Case cases[] = {
        {0, false, false, false}, {-3, false, false, false}, {1, false, true, false},
        {2, false, true, true},   {3, true, true, true},     {7, true, true, true},
    };
    for (const Case& c : cases) {
        const QImage image = IconCache::createStackPixmap(QPixmap(), c.count).toImage();
        ASSERT_EQ(image.size(), QSize(64, 64));
        // Each sampled point belongs to one part of the drawing, so moving a card or the badge in
        // createStackPixmap means choosing new points here.
        EXPECT_EQ(image.pixelColor(58, 60).alpha() > 0, c.backCard) << c.count;
        EXPECT_EQ(image.pixelColor(30, 10).alpha() > 0, c.frontCard) << c.count;
        // Inside the badge, away from its text: its own opaque colour.
        const QColor badge = image.pixelColor(6, 47);
        EXPECT_EQ(badge.alpha() == 255 && badge.blue() > badge.red(), c.badge) << c.count;
        EXPECT_EQ(image.pixelColor(63, 0).alpha(), 0) << c.count;
    }

    QPixmap content(10, 10);
    content.fill(Qt::red);
    // A count of 1 draws neither badge nor back card, leaving the content visible at the sampled
    // point.
    const QImage withContent = IconCache::createStackPixmap(content, 1).toImage();
    EXPECT_EQ(withContent.pixelColor(28, 28), QColor(Qt::red));
}

TEST(IconWithBackgroundTest, PaintsTheColourBehindTheIcon)
{
    QPixmap front(8, 8);
    front.fill(Qt::red);
    const QIcon icon(front);

    // Qt does not enlarge a pixmap icon beyond its own size. Centred in 32 by 32, the red square
    // spans 12 to 19, so (1, 1) shows the background and (16, 16) the icon.
    const QPixmap opaque = Ptv::Core::makeIconWithBackground(icon, Qt::blue).pixmap(QSize(32, 32));
    ASSERT_EQ(opaque.size(), QSize(32, 32));
    EXPECT_EQ(opaque.toImage().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(opaque.toImage().pixelColor(16, 16), QColor(Qt::red));

    // A transparent colour paints like the icon alone.
    const QImage clear = Ptv::Core::makeIconWithBackground(icon, Qt::transparent).pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(clear.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(clear.pixelColor(16, 16), QColor(Qt::red));

    // Copies of the icon keep their engine.
    const QIcon copy = Ptv::Core::makeIconWithBackground(icon, Qt::green);
    const QIcon again = copy;
    // Asking the second copy for a size not requested before makes it paint anew; a copy without
    // the background would leave this corner transparent.
    EXPECT_EQ(again.pixmap(QSize(16, 16)).toImage().pixelColor(0, 0), QColor(Qt::green));
}
