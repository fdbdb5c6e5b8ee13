// Saves reached through linked folders: the relative paths a package is
// written with (dependencies, bitmaps) are made from the folder the file
// really lies in, so that the package reads back after its save as before
// it, whatever link or spelling named its folder.
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

class LinkedFolderSaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // library/noise.mvx with its bitmap, and material/material.mvx that
        // instances noise and reads a bitmap of the library.
        ASSERT_TRUE(writeText(path("library/noise.mvx"), packageXml("noise")));
        ASSERT_TRUE(writeText(path("library/wood.png"), QStringLiteral("not read")));
        ASSERT_TRUE(writeText(path("material/material.mvx"),
                              packageXml("material", {{"../library/noise.mvx", 7}},
                                         {{"wood", "../library/wood.png", QString()}})));
        ASSERT_TRUE(writeText(path("graph/wood.mvx"), packageXml("wood")));
        ASSERT_TRUE(QDir().mkpath(path("a/b")));
        ASSERT_TRUE(QDir().mkpath(path("real/deep")));
        ASSERT_TRUE(QFile::link("../../material", path("a/b/m")));
        ASSERT_TRUE(QFile::link("real/deep", path("outlink")));
        ASSERT_TRUE(QFile::link(".", path("here")));
        // a/jump leads two levels down: "a/jump/../.." is a, not the working
        // folder as the text says.
        ASSERT_TRUE(QDir().mkpath(path("a/b/c")));
        ASSERT_TRUE(QFile::link("b/c", path("a/jump")));
        // A link at the file itself, into a folder two levels down.
        ASSERT_TRUE(writeText(path("real/deep/pkg.mvx"), packageXml("pkg")));
        ASSERT_TRUE(QFile::link("real/deep/pkg.mvx", path("linked.mvx")));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    // Where each relative path of the saved package leads from the folder
    // the file lies in (links resolved): the files it names must be those
    // the input named.
    void expectReferences(const QString& saved, const QStringList& expectedTargets, const QString& element) const
    {
        const QString folder = QFileInfo(saved).canonicalPath();
        ASSERT_FALSE(folder.isEmpty()) << saved.toStdString();
        const QStringList written = values(readText(saved), element);
        ASSERT_EQ(written.size(), expectedTargets.size()) << written.join(", ").toStdString();
        for (qsizetype i = 0; i < written.size(); ++i) {
            EXPECT_EQ(QFileInfo(QDir(folder).filePath(written[i])).canonicalFilePath(), path(expectedTargets[i]))
                << element.toStdString() << " " << written[i].toStdString();
        }
    }

    QTemporaryDir dir;
};

} // namespace

// Each road to a folder through a link: the input's own folder named
// through a link (saved in place), an output folder that is a link, and an
// output folder that is a link to the working folder. The saved package
// names the files the input named, and it loads again in a fresh run with
// every dependency.
TEST_F(LinkedFolderSaves, RelativePathsAreMadeFromTheResolvedFolder)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString saved;
        QStringList dependencies;
        QStringList bitmaps;
        // Where the text of the path, cleaned, would have led.
        QString notMade = {};
    };
    const QList<Case> cases{
        {"in place through a linked folder",
         {"update", "a/b/m/material.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"},
         "material/material.mvx",
         {"library/noise.mvx"},
         {"library/wood.png"}},
        {"output folder that is a link",
         {"update", "material/material.mvx", "--output-path", "outlink", "--output-name", "out"},
         "real/deep/out.mvx",
         {"library/noise.mvx"},
         {"library/wood.png"}},
        {"instance saved through a link to the working folder",
         {"instantiate", "graph/wood.mvx", "--output-path", "here", "--output-name", "inst"},
         "inst.mvx",
         {"graph/wood.mvx"},
         {}},
        {"edit saved through a linked folder",
         {"edit", "material/material.mvx", "--output-path", "outlink", "--output-name", "edited"},
         "real/deep/edited.mvx",
         {"library/noise.mvx"},
         {"library/wood.png"}},
        {"output folder with \"..\" after a link",
         {"update", "material/material.mvx", "--output-path", "a/jump/../../made", "--output-name", "out"},
         "a/made/out.mvx",
         {"library/noise.mvx"},
         {"library/wood.png"},
         "made"},
        {"output file that is a link",
         {"update", "material/material.mvx", "--output-path", ".", "--output-name", "linked"},
         "real/deep/pkg.mvx",
         {"library/noise.mvx"},
         {"library/wood.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun saved = run(c.arguments);
        ASSERT_EQ(saved.exitCode, 0) << ::testing::PrintToString(saved);
        if (!c.notMade.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path(c.notMade))) << c.notMade.toStdString();
        }
        expectReferences(path(c.saved), c.dependencies, "filename");
        expectReferences(path(c.saved), c.bitmaps, "filepath");
        // Read back by a fresh process, through the folder as the user named
        // it and as it lies.
        const ProgramRun again = run({"update", c.saved, "--output-path", "check", "--output-name", "again"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
        EXPECT_FALSE(again.err.contains(QStringLiteral("Cannot load"))) << ::testing::PrintToString(again);
    }
}

// An export into a folder named with ".." after a link goes where the
// system goes, and its lock and folder are made there.
TEST_F(LinkedFolderSaves, AnExportFolderAfterALinkAndDotDotIsWhereTheSystemGoes)
{
    const ProgramRun exported = run({"export", "material/material.mvx", "--output-path", "a/jump/../../exported"});
    ASSERT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
    EXPECT_TRUE(QFileInfo::exists(path("a/exported/material/material.mvx")));
    EXPECT_FALSE(QFileInfo::exists(path("exported")));
    expectReferences(path("a/exported/material/material.mvx"), {"a/exported/material/dependencies/noise.mvx"},
                     "filename");

    const ProgramRun archived =
        run({"export", "material/material.mvx", "--output-path", "a/jump/../../archived", "--build-archive"});
    ASSERT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
    EXPECT_EQ(QDir(path("a/archived")).entryList({"material_*.7z"}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path("archived")));
}

// {inputPath} names the folder the input is read from, also when ".." after
// a link takes the system elsewhere than the text says.
TEST_F(LinkedFolderSaves, TheInputPathAfterALinkAndDotDotIsWhereTheInputIsRead)
{
    ASSERT_TRUE(writeText(path("a/material/material.mvx"), packageXml("material")));
    const ProgramRun updated = run({"update", "a/jump/../../material/material.mvx", "--output-path", "{inputPath}",
                                    "--output-name", "{inputName}_u"});
    ASSERT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
    EXPECT_TRUE(QFileInfo::exists(path("a/material/material_u.mvx")));
    EXPECT_FALSE(QFileInfo::exists(path("material/material_u.mvx")));
}

// ".." after a link that leads nowhere is a path the system cannot walk:
// nothing is written where its text would lead.
TEST_F(LinkedFolderSaves, AnOutputPathUpFromALinkThatLeadsNowhereIsRefused)
{
    ASSERT_TRUE(QFile::link("nothere", path("dangling")));
    for (const QString& command : {QStringLiteral("export"), QStringLiteral("update")}) {
        const ProgramRun refused = run({command, "material/material.mvx", "--output-path", "dangling/../out"});
        EXPECT_NE(refused.exitCode, 0) << ::testing::PrintToString(refused);
        EXPECT_FALSE(QFileInfo::exists(path("out"))) << command.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("nothere"))) << command.toStdString();
    }
}

// An alias folder is taken as the system walks it: "a/jump/../shared" is
// a/b/shared, where the aliased package is read from.
TEST_F(LinkedFolderSaves, AnAliasFolderAfterALinkAndDotDotIsWhereTheSystemGoes)
{
    ASSERT_TRUE(writeText(path("a/b/shared/base.mvx"), packageXml("base")));
    ASSERT_TRUE(writeText(path("in/user.mvx"), packageXml("user", {{"lib://base.mvx", 41}})));
    const ProgramRun result =
        run({"export", "in/user.mvx", "--output-path", "out", "--alias", "lib://a/jump/../shared"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(readText(path("out/user/dependencies/base.mvx")).isEmpty(), false);
    EXPECT_EQ(firstValue(readText(path("out/user/user.mvx")), "filename"), "dependencies/base.mvx");
}
