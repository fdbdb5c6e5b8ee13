#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Ptv::Core::UVTileCoordinate;
using Ptv::MVXDataControl::findUdimTileFiles;
using Ptv::MVXDataControl::getPathVariableRegex;
using Ptv::MVXDataControl::listUdimTileFilePaths;

namespace {

class UdimTileFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }
    void touch(const QString& name) const { ASSERT_TRUE(TestSupport::writeFile(path(name), "x")); }

    static std::vector<std::pair<int, int>> pairs(const QList<UVTileCoordinate>& tiles)
    {
        std::vector<std::pair<int, int>> result;
        for (const UVTileCoordinate& tile : tiles)
            result.emplace_back(tile.u, tile.v);
        return result;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(UdimTileFilesTest, FindsTheNumberedTilesOfAPatternInTileOrder)
{
    // Created out of order: the listing comes back sorted by tile number
    // (v, then u) whatever order the folder gives.
    for (const char* name : {"wood_1234.png", "wood_1011.png", "wood_1002.png", "wood_1001.png", "wood_abc.png",
                             "wood_1000.png", "wood_70000.png", "Wood_1003.png", "wood_1005.jpg", "wood_.png"})
        touch(QString::fromLatin1(name));

    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {0, 1}, {3, 23}};
    EXPECT_EQ(pairs(findUdimTileFiles(path("wood_$(udim).png"))), expected);
    EXPECT_EQ(listUdimTileFilePaths(path("wood_$(udim).png")),
              (QStringList{path("wood_1001.png"), path("wood_1002.png"), path("wood_1011.png"),
                           path("wood_1234.png")}));
}

TEST_F(UdimTileFilesTest, OnlyThePlainDecimalNumberNamesATile)
{
    // Expanding tile (0, 0) writes "1001": files whose number is written
    // otherwise are not its file, and no tile is listed twice.
    for (const char* name : {"wood_1001.png", "wood_01001.png", "wood_+1002.png", "wood_ 1003.png", "wood_0.png"})
        touch(QString::fromLatin1(name));
    const QStringList paths = listUdimTileFilePaths(path("wood_$(udim).png"));
    EXPECT_EQ(paths, QStringList{path("wood_1001.png")});

    // Without wood_1001.png, wood_01001.png gives nothing.
    ASSERT_TRUE(QFile::remove(path("wood_1001.png")));
    EXPECT_TRUE(findUdimTileFiles(path("wood_$(udim).png")).isEmpty());
}

TEST_F(UdimTileFilesTest, APatternWithTheVariableTwiceNeedsTheSameNumberInBoth)
{
    for (const char* name : {"t_1001_1001.png", "t_1002_1002.png", "t_1001_1002.png", "t_1011_1011.png"})
        touch(QString::fromLatin1(name));
    const QString pattern = path("t_$(udim)_$(udim).png");
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(pairs(findUdimTileFiles(pattern)), expected);
    // Every listed path is the pattern expanded for its tile, and exists.
    for (const QString& file : listUdimTileFilePaths(pattern))
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(listUdimTileFilePaths(pattern).size(), 3);
}

TEST_F(UdimTileFilesTest, CharactersOfTheFolderAreTakenLiterally)
{
    // Characters that mean something in a regular expression match only
    // themselves.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a+b (1)")));
    touch("a+b (1)/x.1001.png");
    touch("a+b (1)/xa1002.png");
    const std::vector<std::pair<int, int>> expected{{0, 0}};
    EXPECT_EQ(pairs(findUdimTileFiles(path("a+b (1)/x.$(udim).png"))), expected);
}

TEST_F(UdimTileFilesTest, PlainPathsAndMisses)
{
    touch("plain.png");
    const QList<UVTileCoordinate> plain = findUdimTileFiles(path("plain.png"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_TRUE(plain.first().isUndefined());
    EXPECT_EQ(listUdimTileFilePaths(path("plain.png")), QStringList{path("plain.png")});

    EXPECT_TRUE(findUdimTileFiles(path("missing.png")).isEmpty());
    EXPECT_TRUE(findUdimTileFiles(path("none_$(udim).png")).isEmpty());
    EXPECT_TRUE(findUdimTileFiles(path("nofolder/x_$(udim).png")).isEmpty());

    // A relative pattern cannot match the absolute paths of the listing.
    touch("rel_1001.png");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(findUdimTileFiles(QStringLiteral("rel_$(udim).png")).isEmpty());
    QDir::setCurrent(current);
}

TEST_F(UdimTileFilesTest, OnlyRegularFilesAreTiles)
{
    // A link to a tile file is that tile; a dangling or looping link, a
    // folder and a pipe named like tiles are none.
    touch("wood_1001.png");
    touch("elsewhere.png");
    ASSERT_EQ(::symlink(path("elsewhere.png").toLocal8Bit().constData(), path("wood_1002.png").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("gone.png").toLocal8Bit().constData(), path("wood_1003.png").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("wood_1004.png").toLocal8Bit().constData(), path("wood_1004.png").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("wood_1006.png").toLocal8Bit().constData(), path("wood_1005.png").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("wood_1005.png").toLocal8Bit().constData(), path("wood_1006.png").toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("wood_1007.png")));
    ASSERT_EQ(::mkfifo(path("wood_1008.png").toLocal8Bit().constData(), 0600), 0);

    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}};
    EXPECT_EQ(pairs(findUdimTileFiles(path("wood_$(udim).png"))), expected);
    EXPECT_EQ(listUdimTileFilePaths(path("wood_$(udim).png")),
              (QStringList{path("wood_1001.png"), path("wood_1002.png")}));
    // Without variables the file itself must be there too.
    EXPECT_TRUE(findUdimTileFiles(path("wood_1003.png")).isEmpty());
    EXPECT_TRUE(findUdimTileFiles(path("wood_1005.png")).isEmpty());
}

TEST_F(UdimTileFilesTest, ExpandsTheTileNumber)
{
    const QString pattern = QStringLiteral("tex_$(udim)_$(udim).png");
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern({3, 2}, pattern), QStringLiteral("tex_1024_1024.png"));
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern(UVTileCoordinate::undefined, pattern),
              QStringLiteral("tex_1001_1001.png"));
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern(UVTileCoordinate::allTiles, QStringLiteral("$(udim)")),
              QStringLiteral("1001"));
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern({4, 6453}, QStringLiteral("$(udim)")), QStringLiteral("65535"));
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern({10, 0}, QStringLiteral("$(udim)")), QStringLiteral("1001"));
    EXPECT_EQ(UVTileCoordinate::expandUdimPattern({0, 0}, QStringLiteral("tex_$(UDIM).png")),
              QStringLiteral("tex_$(UDIM).png"));
}

TEST(PathVariableRegex, CapturesTheVariableName)
{
    const QRegularExpression expression = getPathVariableRegex();
    EXPECT_EQ(expression.match(QStringLiteral("tex_$(udim).png")).captured(1), QStringLiteral("udim"));
    EXPECT_EQ(expression.match(QStringLiteral("$(color)/a.png")).captured(1), QStringLiteral("color"));
    QString named = QStringLiteral("wood_$(udim)");
    named.replace(expression, QStringLiteral("[\\1]"));
    EXPECT_EQ(named, QStringLiteral("wood_[udim]"));
}

TEST_F(UdimTileFilesTest, KeptListingsGiveTheTilesOfAFreshListing)
{
    // Names that share beginnings (t5_ and t50_, a pattern whose text ends
    // with the folder), several patterns of one folder, the variable twice,
    // a plain path and misses: the kept listing answers each as listing the
    // folder again would, also for a file that sorts before the pattern's
    // text.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    for (const char* name : {"t5_1001.png", "t5_1002.png", "t50_1001.png", "t5_x.png", "t_1001_1001.png",
                             "1001.png", "t5_1003.jpg", "sub/t5_1001.png", "a.png"})
        touch(QString::fromLatin1(name));
    Ptv::MVXDataControl::UdimFolderListings listings;
    for (const char* pattern : {"t5_$(udim).png", "t50_$(udim).png", "t_$(udim)_$(udim).png", "$(udim).png",
                                "t5_$(udim).jpg", "sub/t5_$(udim).png", "t6_$(udim).png", "a.png", "b.png",
                                "none/t_$(udim).png"}) {
        SCOPED_TRACE(pattern);
        const QString file = path(QString::fromLatin1(pattern));
        const QList<UVTileCoordinate> fresh = findUdimTileFiles(file);
        EXPECT_EQ(pairs(findUdimTileFiles(file, listings)), pairs(fresh));
        EXPECT_EQ(pairs(findUdimTileFiles(file, listings)), pairs(fresh)) << "asked again";
    }
    EXPECT_EQ(pairs(findUdimTileFiles(path("t5_$(udim).png"), listings)),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // A file added later is not seen through the kept listing: the folder is
    // listed once.
    touch("t5_1004.png");
    EXPECT_EQ(pairs(findUdimTileFiles(path("t5_$(udim).png"), listings)),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(findUdimTileFiles(path("t5_$(udim).png")).size(), 3);
}
