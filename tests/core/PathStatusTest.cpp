// What a path names, and a look that fails told from a look that finds
// nothing there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "core/PathStatus.h"
#include "support/TestSupport.h"

using Ptv::Core::PathStatus;

TEST(PathStatusTest, AFailedLookIsToldFromNothingThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&dir](const char* relative) { return dir.filePath(QString::fromUtf8(relative)); };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shut")));
    ASSERT_TRUE(TestSupport::writeFile(path("shut/file"), "x"));
    ASSERT_TRUE(TestSupport::writeFile(path("file"), "x"));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));
    ASSERT_TRUE(QFile::link(path("shut/file"), path("into-shut")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("shut")).constData(), 0), 0);
    // Looked at by a process for which the folder's permissions count.
    const bool answered = TestSupport::runHonouringPermissions([&] {
        struct Row
        {
            const char* path;
            bool exists;
            bool file;
            bool link;
            bool failed;
        };
        const Row rows[] = {
            {"file", true, true, false, false},
            {"missing", false, false, false, false},
            {"file/below", false, false, false, false},
            {"dangling", false, false, true, false},
            // A folder that may not be searched: nothing is known there.
            {"shut/file", false, false, false, true},
            {"into-shut", false, false, true, true},
        };
        for (const Row& row : rows) {
            const PathStatus status(path(row.path));
            if (status.exists() != row.exists || status.isFile() != row.file || status.isSymLink() != row.link
                || status.cannotLook().isEmpty() == row.failed)
                ::_exit(10);
        }
    });
    ::chmod(QFile::encodeName(path("shut")).constData(), 0700);
    EXPECT_TRUE(answered) << "a look answered wrongly";
}
