#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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

    // Tiles sorted, since the folder listing order is the file system's.
    static std::vector<std::pair<int, int>> sorted(const QList<UVTileCoordinate>& tiles)
    {
        std::vector<std::pair<int, int>> result;
        for (const UVTileCoordinate& tile : tiles)
            result.emplace_back(tile.u, tile.v);
        std::sort(result.begin(), result.end());
        return result;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(UdimTileFilesTest, FindsTheNumberedTilesOfAPattern)
{
    for (const char* name : {"wood_1001.png", "wood_1002.png", "wood_1011.png", "wood_1234.png", "wood_abc.png",
                             "wood_1000.png", "wood_70000.png", "Wood_1003.png", "wood_1005.jpg"})
        touch(QString::fromLatin1(name));

    const auto tiles = sorted(findUdimTileFiles(path("wood_$(udim).png")));
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 0}, {3, 23}};
    EXPECT_EQ(tiles, expected);
}

TEST_F(UdimTileFilesTest, LeadingZerosReadAsTheSameTile)
{
    touch("wood_1001.png");
    touch("wood_01001.png");
    const QStringList paths = listUdimTileFilePaths(path("wood_$(udim).png"));
    EXPECT_EQ(paths, (QStringList{path("wood_1001.png"), path("wood_1001.png")}));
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
