// Folders made one level at a time: what is missing is made, outermost
// first; a failure names the folder that could not be made and why, and
// keeps what stood there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "core/FolderPath.h"
#include "support/TestSupport.h"

namespace {

using Ptv::Core::FolderPath;

// Runs a table of starting layouts through FolderPath::make, then checks FolderPath::missing by
// itself. Each row's prepare fills an empty temporary root before make is called on the row's path
// below it. A success must leave a folder with nothing missing and no reason; a failure must give
// the exact text.
struct MakeCase
{
    const char* name;
    std::function<void(const QString& root)> prepare;
    const char* path;         // below the root
    bool made;
    const char* reason;       // the reason's end, after the root ("" when made)
};

TEST(FolderPath, MakesWhatIsMissingOrSaysWhichFolderCouldNotBeMade)
{
    const MakeCase cases[] = {
        {"missing parents", [](const QString&) {}, "a/b/c", true, ""},
        {"an existing folder", [](const QString& root) { QDir(root).mkpath("a/b"); }, "a/b", true, ""},
        {"a link to a folder", [](const QString& root) {
             QDir(root).mkpath("real");
             QFile::link(root + "/real", root + "/link");
         }, "link/sub", true, ""},
        {"a file above", [](const QString& root) { TestSupport::writeFile(root + "/file", "x"); },
         "file/sub/deeper", false, "/file/sub: Not a directory"},
        {"a file at the path", [](const QString& root) { TestSupport::writeFile(root + "/file", "x"); }, "file", false,
         "/file: a file is in its way"},
        {"a link to nothing at the path", [](const QString& root) { QFile::link(root + "/none", root + "/dangling"); },
         "dangling", false, "/dangling: a file is in its way"},
    };
    for (const MakeCase& item : cases) {
        SCOPED_TRACE(item.name);
        // A new directory for each row, so the "file" made by one row cannot stand in another's
        // way.
        QTemporaryDir dir;
        // Links in the temporary path are resolved first, since the expected texts and lists are
        // compared with root character by character.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        item.prepare(root);
        const QString path = root + "/" + item.path;
        QString reason;
        EXPECT_EQ(FolderPath::make(path, &reason), item.made) << reason.toStdString();
        if (item.made) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(reason.isEmpty());
            EXPECT_TRUE(FolderPath::missing(path).isEmpty());
        } else {
            // For "file/sub/deeper" the text ends in "/file/sub: Not a directory": it names the
            // outermost folder that failed, not the full path asked for.
            EXPECT_EQ(reason, QStringLiteral("cannot create folder ") + root + item.reason);
        }
    }
}

TEST(FolderPath, MissingFoldersAreListedDeepestFirst)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_EQ(FolderPath::missing(root + "/a/b/c"), (QStringList{root + "/a/b/c", root + "/a/b", root + "/a"}));
    // The dots are resolved before listing: "/a/./b/../b" comes down to "/a/b", so b is listed
    // once.
    EXPECT_EQ(FolderPath::missing(root + "/a/./b/../b"), (QStringList{root + "/a/b", root + "/a"}));
    EXPECT_TRUE(FolderPath::missing(root).isEmpty());
}

} // namespace
