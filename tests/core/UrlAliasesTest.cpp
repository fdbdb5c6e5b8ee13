/*
 * Checks the alias table that turns file paths into short URLs and back, the converters that
 * rewrite URLs read from XML, and the rule that decides between relative and absolute paths. On
 * the way out a path is matched against the alias folders first; where none holds it, the path
 * rule makes it relative to a base folder or leaves it absolute. On the way back an alias name is
 * looked up and its folder joined with the rest of the URL. Most tests are plain text cases on
 * made-up paths, but a few need real temporary folders, because the result depends on the working
 * directory or on a file being there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "CoreTestSupport.h"
#include "core/FilePathMgr.h"
#include "core/PathXmlFilter.h"
#include "core/UrlAliases.h"
#include "core/UrlAliasesMgr.h"
#include "core/XmlValueConverterURLAbsoluteToRelative.h"
#include "core/XmlValueConverterURLPrefixReplacement.h"
#include "core/XmlValueConverterURLRelativeToAbsolute.h"
#include "support/TestSupport.h"

using namespace Ptv::Core;

namespace {

// The two folders are nested on purpose: a path in /lib/sub lies in both, so a test can tell the
// longest match from the first one found.
UrlAliases libAndSub()
{
    UrlAliases aliases;
    aliases.setAlias("lib", "/lib");
    aliases.setAlias("sub", "/lib/sub");
    return aliases;
}

// The base folder is fixed at /work/pkg, so a path that no alias holds comes back counted from
// there. Without a path manager, relative paths are written inside and outside the base alike.
QString write(const UrlAliases& aliases, const QString& path, bool* used = nullptr,
              const std::shared_ptr<FilePathMgr>& mgr = nullptr)
{
    return UrlAliases::makeAliasUrl(aliases, "/work/pkg", path, mgr, used);
}

} // namespace

TEST(UrlAliases, SetAliasKeepsEarlierBindingForEmptyFolder)
{
    UrlAliases aliases;
    EXPECT_TRUE(aliases.setAlias("lib", "/lib"));
    // An empty folder is refused with false and must not wipe the binding made before it.
    EXPECT_FALSE(aliases.setAlias("lib", ""));
    EXPECT_EQ(aliases.getAliasPath("lib"), "/lib");
    // Names are compared with their case, and an unknown name answers with an empty string instead
    // of an error.
    EXPECT_EQ(aliases.getAliasPath("LIB"), "");
    EXPECT_TRUE(aliases.setAlias("lib", "/other"));
    EXPECT_EQ(aliases.getAliasPath("lib"), "/other");
}

TEST(UrlAliases, FromStringsSkipsMalformedTexts)
{
    UrlAliases aliases;
    aliases.setAliasesFromStrings({"a:", "nosep", "empty://", "lib:///first", "lib:///second", "rel://some/dir",
                                   "u://\xc3\xa9t\xc3\xa9"});
    QStringList names = aliases.getAliasNames();
    // Sorted first, so that the test does not depend on the order in which the table lists its
    // names.
    names.sort();
    EXPECT_EQ(names, QStringList({"lib", "rel", "u"}));
    EXPECT_EQ(aliases.getAliasPath("lib"), "/second");
    EXPECT_EQ(aliases.getAliasPath("rel"), "some/dir");
    EXPECT_EQ(aliases.getAliasPath("u"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

TEST(UrlAliases, MergeAddsOnlyMissingNames)
{
    UrlAliases mine;
    mine.setAlias("a", "/mine");
    UrlAliases theirs;
    theirs.setAlias("a", "/theirs");
    theirs.setAlias("b", "/b");
    // Unlike setAlias, a merge never replaces: "a" keeps its own folder and only "b" is taken
    // over.
    mine.merge(theirs);
    EXPECT_EQ(mine.getAliasPath("a"), "/mine");
    EXPECT_EQ(mine.getAliasPath("b"), "/b");
}

TEST(UrlAliases, LongestAliasFolderWins)
{
    const UrlAliases aliases = libAndSub();
    bool used = false;
    EXPECT_EQ(write(aliases, "/lib/sub/x.png", &used), "sub://x.png");
    EXPECT_TRUE(used);
    EXPECT_EQ(write(aliases, "/lib/y.png"), "lib://y.png");
    EXPECT_EQ(write(aliases, "/lib"), "lib://");
    // The path is cleaned before it is matched: /lib/sub/../z.png is /lib/z.png, so "lib" is
    // chosen although the raw text starts with the folder of "sub".
    EXPECT_EQ(write(aliases, "/lib/sub/../z.png"), "lib://z.png");
    // /library starts with the text /lib but is not inside that folder. No alias applies, and two
    // steps up from /work/pkg lead to the root. The flag still holds true from the first call, so
    // the next check proves that it is written on a miss too.
    EXPECT_EQ(write(aliases, "/library/z.png", &used), "../../library/z.png");
    EXPECT_FALSE(used);
}

TEST(UrlAliases, RootFolderAlias)
{
    UrlAliases aliases;
    // The root already ends in a separator, so cutting off the folder and one more character would
    // lose the "a" of a.png.
    aliases.setAlias("root", "/");
    EXPECT_EQ(write(aliases, "/a.png"), "root://a.png");
}

// The folders made once for many paths find what a reading of every alias
// finds: the longest folder holding the path, a folder with a final
// separator, the root, a folder that only starts like the path's, and among
// aliases of one folder the first name.
TEST(UrlAliases, FoldersMadeOnceFindTheLongestHoldingFolder)
{
    UrlAliases aliases = libAndSub();
    aliases.setAlias("root", "/");
    aliases.setAlias("slash", "/data/");
    // Shares its folder with "sub" and is added later, yet wins because "same" sorts before "sub".
    aliases.setAlias("same", "/lib/sub");
    aliases.setAlias("libr", "/libr");
    const UrlAliases::Folders folders(aliases);
    // The near misses matter most here: /lib/subway is not in /lib/sub and falls back to "lib",
    // while /library is in neither /lib nor /libr and falls through to the root. "/data" has to
    // match the alias folder "/data/" as well, with nothing left after the separator.
    const struct
    {
        const char* path;
        const char* written;
    } cases[] = {
        {"/lib/sub/x.png", "same://x.png"}, {"/lib/sub", "same://"},         {"/lib/subway/x.png", "lib://subway/x.png"},
        {"/lib/y.png", "lib://y.png"},      {"/library/z.png", "root://library/z.png"},
        {"/libr/a.png", "libr://a.png"},    {"/data/a/b.png", "slash://a/b.png"}, {"/data", "slash://"},
        {"/a.png", "root://a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlAliases::makeAliasUrl(folders, "/work/pkg", c.path, nullptr), QString::fromLatin1(c.written))
            << c.path;
        // The same path written straight from the table must give the same URL, so the prepared
        // folders cannot drift from the plain lookup.
        EXPECT_EQ(write(aliases, c.path), QString::fromLatin1(c.written)) << c.path;
    }
    QString name;
    QString folder;
    // This table has no root alias, so a path outside both folders finds nothing; an empty table
    // finds nothing either.
    EXPECT_FALSE(UrlAliases::Folders(libAndSub()).find("/other/a.png", name, folder));
    EXPECT_FALSE(UrlAliases::Folders(UrlAliases()).find("/lib/a.png", name, folder));
}

TEST(UrlAliases, SpecialValuesAreWrittenUnchanged)
{
    const UrlAliases aliases = libAndSub();
    // Starts as true, so that the false below can only come from the call.
    bool used = true;
    EXPECT_EQ(write(aliases, "?himself", &used), "?himself");
    EXPECT_FALSE(used);
    EXPECT_EQ(write(aliases, ":/icons/a.svg"), ":/icons/a.svg");
    // A value that already has a scheme stays as it is, even though its path lies in the folder of
    // "lib".
    EXPECT_EQ(write(aliases, "file:///lib/a.png"), "file:///lib/a.png");
    EXPECT_EQ(write(aliases, ""), "");
}

TEST(UrlAliases, WithoutAliasThePathRuleApplies)
{
    const UrlAliases none;
    EXPECT_EQ(write(none, "/work/pkg/tex/a.png"), "tex/a.png");
    EXPECT_EQ(write(none, "/elsewhere/a.png"), "../../elsewhere/a.png");
    EXPECT_EQ(write(none, "tex/a.png"), "tex/a.png");

    auto keepOutside = std::make_shared<FilePathMgr>();
    // Only the outside mode changes. The inside mode keeps its default, which is why
    // /work/pkg/a.png is still written as a.png below.
    keepOutside->setPathModeOutside(1);
    EXPECT_EQ(write(none, "/elsewhere/a.png", nullptr, keepOutside), "/elsewhere/a.png");
    EXPECT_EQ(write(none, "/work/pkg/a.png", nullptr, keepOutside), "a.png");
}

TEST(UrlAliases, ResolveAliasUrl)
{
    UrlAliases aliases = libAndSub();
    aliases.setAlias("slash", "/s/");
    EXPECT_EQ(aliases.resolveAliasUrl("lib://maps/a.png"), "/lib/maps/a.png");
    // The query is dropped on the way to a file path.
    EXPECT_EQ(aliases.resolveAliasUrl("lib://maps/a.png?x=1"), "/lib/maps/a.png");
    EXPECT_EQ(aliases.resolveAliasUrl("lib://"), "/lib");
    // The folder "/s/" brings its own separator, so none is added and the result has no double
    // slash.
    EXPECT_EQ(aliases.resolveAliasUrl("slash://a"), "/s/a");
    // A URL with an unknown name comes back unchanged, as do plain paths, empty text and any URL
    // asked of an empty table.
    EXPECT_EQ(aliases.resolveAliasUrl("other://a"), "other://a");
    EXPECT_EQ(aliases.resolveAliasUrl("/plain/a"), "/plain/a");
    EXPECT_EQ(aliases.resolveAliasUrl(""), "");
    EXPECT_EQ(UrlAliases().resolveAliasUrl("lib://a"), "lib://a");
}

TEST(UrlAliases, EmptyAliasNameNeverCapturesPlainPaths)
{
    UrlAliases aliases;
    // Cut at "://", this text has an empty name and the folder /anon, and the table accepts it.
    aliases.setAliasesFromStrings({":///anon"});
    EXPECT_EQ(aliases.getAliasPath(""), "/anon");
    // A path without a separator has no alias name at all, which must not be mistaken for the
    // empty name; only "://a.png" asks for that one.
    EXPECT_EQ(aliases.resolveAliasUrl("rel/a.png"), "rel/a.png");
    EXPECT_EQ(aliases.resolveAliasUrl("://a.png"), "/anon/a.png");
}

TEST(UrlAliases, RelativeFolderFollowsTheWorkingDirectory)
{
    QTemporaryDir first;
    QTemporaryDir second;
    // The working directory belongs to the whole process. It is put back before the checks, so a
    // failing one cannot leave later tests in a temporary folder that is about to be removed.
    const QString previous = QDir::currentPath();
    UrlAliases aliases;
    // The folder is kept as the relative text and made absolute at each call; fixing it here would
    // give both calls below the same answer.
    aliases.setAlias("rel", "assets");
    QDir::setCurrent(first.path());
    const QString inFirst = aliases.resolveAliasUrl("rel://a.png");
    QDir::setCurrent(second.path());
    const QString inSecond = aliases.resolveAliasUrl("rel://a.png");
    QDir::setCurrent(previous);
    EXPECT_EQ(inFirst, QDir(first.path()).absoluteFilePath("assets/a.png"));
    EXPECT_EQ(inSecond, QDir(second.path()).absoluteFilePath("assets/a.png"));
}

TEST(XmlValueConverters, PrefixReplacement)
{
    XmlValueConverterURLPrefixReplacement converter("lib", {QDir("/lib")});
    // A marker value: a converter that answers false must leave the output alone, which the checks
    // below can see only if it held something before.
    QString out = "untouched";
    EXPECT_TRUE(converter.convert("lib://maps/a.png?x=1", out));
    EXPECT_EQ(out, "/lib/maps/a.png");
    out = "untouched";
    EXPECT_FALSE(converter.convert("other://a.png", out));
    EXPECT_FALSE(converter.convert("/lib/a.png", out));
    EXPECT_EQ(out, "untouched");

    XmlValueConverterURLPrefixReplacement noTargets("lib", {});
    EXPECT_FALSE(noTargets.convert("lib://a", out));
    // With an empty prefix, a plain path must still be refused, since it has no separator to find
    // a prefix in front of.
    XmlValueConverterURLPrefixReplacement emptyPrefix("", {QDir("/anon")});
    EXPECT_FALSE(emptyPrefix.convert("a.png", out));
}

// One converter for several names finds each URL's folder by its name.
TEST(XmlValueConverters, PrefixReplacementOfSeveralNames)
{
    // The empty name is among the keys to show that "a.png", which has no separator, is not looked
    // up under it.
    XmlValueConverterURLPrefixReplacement converter(QHash<QString, QDir>{{"lib", QDir("/lib")}, {"", QDir("/anon")},
                                                                         {"maps", QDir("/data/maps")}});
    QString out = "untouched";
    EXPECT_TRUE(converter.convert("maps://a.png?x=1", out));
    EXPECT_EQ(out, "/data/maps/a.png");
    EXPECT_TRUE(converter.convert("lib://b.png", out));
    EXPECT_EQ(out, "/lib/b.png");
    out = "untouched";
    EXPECT_FALSE(converter.convert("other://a.png", out));
    EXPECT_FALSE(converter.convert("a.png", out));
    EXPECT_EQ(out, "untouched");
}

TEST(XmlValueConverters, RelativeToAbsolute)
{
    // Given a package file, the converter counts from the folder holding it: "../b.png" goes from
    // /p to the root and becomes /b.png.
    XmlValueConverterURLRelativeToAbsolute converter("/p/pkg.mvx");
    QString out;
    EXPECT_TRUE(converter.convert("res/a.png", out));
    EXPECT_EQ(out, "/p/res/a.png");
    EXPECT_TRUE(converter.convert("../b.png", out));
    EXPECT_EQ(out, "/b.png");
    // An absolute path counts as converted too, because it is cleaned of its "." part.
    EXPECT_TRUE(converter.convert("/q/./c.png", out));
    EXPECT_EQ(out, "/q/c.png");
    out = "untouched";
    EXPECT_FALSE(converter.convert("lib://a.png", out));
    EXPECT_FALSE(converter.convert("", out));
    EXPECT_FALSE(converter.convert("?himself", out));
    EXPECT_EQ(out, "untouched");
}

TEST(XmlValueConverters, AbsoluteToRelative)
{
    XmlValueConverterURLAbsoluteToRelative converter("/p/pkg.mvx");
    QString out;
    EXPECT_TRUE(converter.convert("/p/res/a.png", out));
    EXPECT_EQ(out, "res/a.png");
    out = "untouched";
    EXPECT_FALSE(converter.convert("?x=1", out));
    EXPECT_EQ(out, "untouched");
}

TEST(PathXmlFilter, RelativeOnlyForExistingFiles)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("pkg.mvx");
    // The file has to be on disk, as the relative form is given only for files that exist; the
    // missing one below keeps its absolute path.
    ASSERT_TRUE(TestSupport::writeFile(dir.filePath("tex/a.png"), "x"));
    EXPECT_EQ(PathXmlFilter::toRelativeIfExists(package, dir.filePath("tex/a.png"), nullptr), "tex/a.png");
    EXPECT_EQ(PathXmlFilter::toRelativeIfExists(package, dir.filePath("tex/missing.png"), nullptr),
              dir.filePath("tex/missing.png"));
    EXPECT_EQ(PathXmlFilter::toRelativeIfExists(package, "lib://a.png", nullptr), "lib://a.png");
    EXPECT_EQ(PathXmlFilter::toRelativeIfExists(package, "", nullptr), "");

    auto keepInside = std::make_shared<FilePathMgr>();
    // A non-zero inside mode keeps the absolute path even for an existing file beside the package.
    keepInside->setPathModeInside(2);
    EXPECT_EQ(PathXmlFilter::toRelativeIfExists(package, dir.filePath("tex/a.png"), keepInside),
              dir.filePath("tex/a.png"));

    EXPECT_EQ(PathXmlFilter::toAbsolute("/p/pkg.mvx", "../x/./a.png"), "/x/a.png");
    EXPECT_EQ(PathXmlFilter::toAbsolute("/p/pkg.mvx", ""), "");
}

TEST(FilePathMgr, RelativeRuleTable)
{
    struct Case
    {
        const char* file;
        const char* base;
        int inside;
        int outside;
        const char* expected;
    };
    // A mode of 0 writes a relative path and the other values used here, -1 among them, keep the
    // absolute one. /work/pkg2 counts as outside /work/pkg, so its outside mode of 1 decides. An
    // empty base leaves nothing to be relative to.
    const Case cases[] = {
        {"/work/pkg/tex/a.png", "/work/pkg", 0, 0, "tex/a.png"},
        {"/other/a.png", "/work/pkg", 0, 0, "../../other/a.png"},
        {"/work/pkg2/a.png", "/work/pkg", 0, 1, "/work/pkg2/a.png"},
        {"/work/pkg/a.png", "/work/pkg", 0, 1, "a.png"},
        {"/work/pkg/a.png", "/work/pkg", 3, 0, "/work/pkg/a.png"},
        {"/work/pkg/a.png", "", 0, 0, "/work/pkg/a.png"},
        {"/other/a.png", "/work/pkg", 0, -1, "/other/a.png"},
    };
    for (const Case& c : cases) {
        FilePathMgr mgr;
        mgr.setPathModeInside(c.inside);
        mgr.setPathModeOutside(c.outside);
        EXPECT_EQ(mgr.makeRelativeFilePath(c.file, c.base), c.expected) << c.file << " from " << c.base;
    }
}

TEST(UrlAliasesMgr, SharesTableAndRule)
{
    auto mgr = std::make_unique<UrlAliasesMgr>();
    std::shared_ptr<UrlAliases> aliases = mgr->getAliases();
    std::shared_ptr<FilePathMgr> rule = mgr->getFilePathMgr();
    ASSERT_TRUE(aliases && rule);
    EXPECT_TRUE(aliases->isEmpty());
    EXPECT_EQ(rule->getPathModeInside(), 0);
    EXPECT_EQ(rule->getPathModeOutside(), 0);
    aliases->setAlias("x", "/x");
    // The table is shared, so it stays usable for those who took it before its manager went away.
    mgr.reset();
    EXPECT_EQ(aliases->getAliasPath("x"), "/x");
}
