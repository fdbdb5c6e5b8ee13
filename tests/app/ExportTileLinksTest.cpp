// `kestrune export` of a package whose tiled texture folder holds links
// that lead nowhere: they are no tiles, and the export copies the real ones.
#include "AppTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace AppTest;

namespace {

bool makeLink(const QString& target, const QString& link)
{
    // The byte arrays made by toLocal8Bit() live until the end of the full expression, so both
    // pointers stay valid during the call. The target need not exist for the call to succeed.
    return ::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0;
}

} // namespace

TEST(ExportTileLinks, DanglingAndLoopingLinksAreNoTiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&dir](const QString& relative) { return QDir(dir.path()).absoluteFilePath(relative); };
    ASSERT_TRUE(writeText(path("in/tiles.mvx"), packageXml("tiles", {}, {{"bark", "textures/bark_$(udim).png", ""}})));
    ASSERT_TRUE(writeText(path("in/textures/bark_1001.png"), "bark 1001"));
    ASSERT_TRUE(writeText(path("in/textures/real.png"), "bark 1002"));
    // A link that does resolve: its target's name, real.png, falls outside the bark_$(udim).png
    // pattern, so tile 1002 can only be found through the link.
    ASSERT_TRUE(makeLink(path("in/textures/real.png"), path("in/textures/bark_1002.png")));
    ASSERT_TRUE(makeLink(path("in/textures/missing.png"), path("in/textures/bark_1003.png")));
    // 1004 and 1005 point at each other, so following either one never reaches a file.
    ASSERT_TRUE(makeLink(path("in/textures/bark_1005.png"), path("in/textures/bark_1004.png")));
    ASSERT_TRUE(makeLink(path("in/textures/bark_1004.png"), path("in/textures/bark_1005.png")));

    const ProgramRun result = runKestrune({"export", "in/tiles.mvx", "--output-path", "out"}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    // The list is exact: tiles 1003, 1004 and 1005 are absent, and so is real.png, whose bytes
    // arrive under the link's name.
    EXPECT_EQ(filesBelow(path("out/tiles")),
              (QStringList{".kestrune-export", "dependencies/bark_1001.png", "dependencies/bark_1002.png",
                           "tiles.mvx"}));
    EXPECT_EQ(readText(path("out/tiles/dependencies/bark_1002.png")), "bark 1002");
    EXPECT_TRUE(values(readText(path("out/tiles/tiles.mvx")), "filepath").contains("dependencies/bark_$(udim).png"));
}
