#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "mvxdatacontrol/package/CanonicalPathCache.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

using Ptv::MVXDataControl::canonicalPackageFilePath;
using Ptv::MVXDataControl::isSamePackageFile;

TEST(PackageFilePath, OneFormPerFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString existing = dir.filePath(QStringLiteral("x.mvx"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString canonical = canonicalPackageFilePath(existing);
    EXPECT_FALSE(canonical.isEmpty());
    EXPECT_EQ(canonicalPackageFilePath(dir.filePath(QStringLiteral("sub/../x.mvx"))), canonical);
    EXPECT_EQ(canonicalPackageFilePath(dir.filePath(QStringLiteral("./x.mvx"))), canonical);
    EXPECT_EQ(canonicalPackageFilePath(QUrl::fromLocalFile(existing).toString()), canonical);

    // A file that does not exist yet is compared by its cleaned absolute path.
    EXPECT_EQ(canonicalPackageFilePath(dir.filePath(QStringLiteral("sub/../new.mvx"))),
              canonicalPackageFilePath(dir.filePath(QStringLiteral("new.mvx"))));

    // Links are followed.
    const QString link = dir.filePath(QStringLiteral("link.mvx"));
    if (QFile::link(existing, link)) {
        EXPECT_TRUE(isSamePackageFile(link, existing));
    }
}

TEST(PackageFilePath, UrlsOfOtherSchemesAndEmptyTexts)
{
    EXPECT_EQ(canonicalPackageFilePath(QStringLiteral("mvx://lib/a.mvx")), QStringLiteral("mvx://lib/a.mvx"));
    EXPECT_EQ(canonicalPackageFilePath(QString()), QString());
    EXPECT_FALSE(isSamePackageFile(QString(), QString()));
    EXPECT_FALSE(isSamePackageFile(QStringLiteral("/a/x.mvx"), QStringLiteral("/a/y.mvx")));
    EXPECT_TRUE(isSamePackageFile(QStringLiteral("/a/b/../x.mvx"), QStringLiteral("/a/x.mvx")));
}

// Inside a cache scope a path text is resolved once; once the outermost
// scope ends, paths are resolved afresh.
TEST(PackageFilePath, ACacheScopeResolvesEachPathOnce)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.mvx"));
    const QString link = dir.filePath(QStringLiteral("link.mvx"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target, link));
    const QString resolved = canonicalPackageFilePath(target);
    {
        const Ptv::MVXDataControl::CanonicalPathCache outer;
        EXPECT_EQ(canonicalPackageFilePath(link), resolved);
        {
            const Ptv::MVXDataControl::CanonicalPathCache inner;
            ASSERT_TRUE(QFile::remove(link));
            EXPECT_EQ(canonicalPackageFilePath(link), resolved);
        }
        // The inner scope's end keeps what the outer one knows.
        EXPECT_EQ(canonicalPackageFilePath(link), resolved);
    }
    EXPECT_EQ(canonicalPackageFilePath(link), QDir::cleanPath(link));
}
