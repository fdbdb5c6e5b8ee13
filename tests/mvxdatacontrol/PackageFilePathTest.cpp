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

// "jump" leads two folders down: "jump/../.." is the folder of "jump"
// itself, as the system walks it, whatever the text says; so for files that
// do not exist yet, and through a link at the file itself.
TEST(PackageFilePath, DotDotAfterALinkGoesUpFromWhereTheLinkLeads)
{
    using Ptv::MVXDataControl::absoluteLocalFilePath;
    using Ptv::MVXDataControl::resolvedLocalFilePath;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath() + QStringLiteral("/w");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real")));
    ASSERT_TRUE(QFile::link(QStringLiteral("a/b"), root + QStringLiteral("/jump")));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/pkg.mvx"), root + QStringLiteral("/dangling.mvx")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/loop"), root + QStringLiteral("/loop")));

    struct Case
    {
        const char* path;
        const char* resolved;
    };
    const Case cases[] = {
        {"/jump/../../real/out.mvx", "/real/out.mvx"},
        {"/jump/../../new/deeper/out.mvx", "/new/deeper/out.mvx"},
        {"/jump/new/../../x.mvx", "/a/x.mvx"},
        {"/jump/./c/../out.mvx", "/a/b/out.mvx"},
        {"/dangling.mvx", "/real/pkg.mvx"},
        {"/a/../jump//../out.mvx", "/a/out.mvx"},
        {"/loop/x.mvx", "/loop/x.mvx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = root + QLatin1String(c.path);
        const QString resolved = root + QLatin1String(c.resolved);
        EXPECT_EQ(resolvedLocalFilePath(path), resolved);
        EXPECT_EQ(canonicalPackageFilePath(path), resolved);
        // The absolute form keeps the meaning: cleaned as text only when
        // that leads to the same place.
        EXPECT_EQ(resolvedLocalFilePath(absoluteLocalFilePath(path)), resolved);
    }
    EXPECT_EQ(absoluteLocalFilePath(root + QStringLiteral("/a/./b/../x.mvx")), root + QStringLiteral("/a/x.mvx"));
    EXPECT_EQ(absoluteLocalFilePath(root + QStringLiteral("/jump/../../x.mvx")), root + QStringLiteral("/jump/../../x.mvx"));
    EXPECT_EQ(resolvedLocalFilePath(QString()), QString());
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
