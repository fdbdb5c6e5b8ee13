/*
 * Checks the helpers that take URLs apart and put them together as plain text: scheme, path,
 * query, drive letter, local file and containment in a folder. They do not decode or tidy what
 * they are given, apart from the conversion to a local file, so the cases dwell on odd input.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/UrlUtils.h"

namespace U = Ptv::Core::UrlUtils;

TEST(UrlUtils, SchemeAndPathParts)
{
    EXPECT_EQ(U::getScheme("name://dir/file.png?x=1"), "name");
    EXPECT_EQ(U::getPath("name://dir/file.png?x=1"), "dir/file.png");
    // A drive letter is followed by ":/" and not "://", so it is not taken for a scheme.
    EXPECT_EQ(U::getScheme("C:/a"), "");
    EXPECT_EQ(U::getPath("C:/a?q=1"), "C:/a");
    EXPECT_FALSE(U::hasScheme("C:/a"));
    EXPECT_TRUE(U::hasScheme("lib://a"));
    EXPECT_FALSE(U::hasUrlScheme(""));
    EXPECT_FALSE(U::hasScheme("://a"));
    EXPECT_EQ(U::getSchemeSeparatorIndex("ab://c"), 2);
    // The path starts three characters after the separator's index: 2 + 3 = 5. Without a separator
    // the answer is -1.
    EXPECT_EQ(U::getPathIndex("ab://c"), 5);
    EXPECT_EQ(U::getPathIndex("abc"), -1);
    EXPECT_EQ(U::makeUrl("lib", "a/b"), "lib://a/b");
    EXPECT_TRUE(U::isFileScheme("file:///x"));
    EXPECT_FALSE(U::isFileScheme("FILE://x"));
}

TEST(UrlUtils, QueryItemsAreSplitWithoutDecoding)
{
    // Empty pieces count as items: "&&" gives one with no name and no value. An equals sign at the
    // very start does not split, so "=c" is a name.
    const U::QueryItems items = U::getQueryItems("u?a=1&b&=c&&d=");
    const U::QueryItems expected = {{"a", "1"}, {"b", ""}, {"=c", ""}, {"", ""}, {"d", ""}};
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(U::getQueryItems("u?").isEmpty());
    EXPECT_TRUE(U::getQueryItems("u").isEmpty());
    EXPECT_EQ(U::getQueryItemValue("u?k=1&k=2", "k"), "1");
    EXPECT_EQ(U::getQueryItemValue("u?k&j=%20", "k"), "");
    EXPECT_EQ(U::getQueryItemValue("u?k&j=%20", "j"), "%20");
    EXPECT_TRUE(U::hasQuery("a?"));
    EXPECT_EQ(U::withoutQuery("a?b?c"), "a");
}

TEST(UrlUtils, SetQueryItemsReplacesTheQuery)
{
    QString url = "pkg:///a";
    // An empty value still writes its equals sign; an empty list, further down, takes the question
    // mark away too.
    U::setQueryItems(url, {{"k", ""}});
    EXPECT_EQ(url, "pkg:///a?k=");
    U::setQueryItems(url, {{"node", "1"}, {"dependency", "2"}});
    EXPECT_EQ(url, "pkg:///a?node=1&dependency=2");
    U::setQueryItems(url, {});
    EXPECT_EQ(url, "pkg:///a");
    QString other = "x?y";
    U::removeQuery(other);
    EXPECT_EQ(other, "x");
}

TEST(UrlUtils, DriveLetterNormalisation)
{
    EXPECT_EQ(U::normalizeDriveLetter("c:/x"), "C:/x");
    // Only a letter at the very start of the text is raised, not one inside a file URL.
    EXPECT_EQ(U::normalizeDriveLetter("file:///c:/x"), "file:///c:/x");
    EXPECT_EQ(U::normalizeDriveLetter("1:/x"), "1:/x");
    EXPECT_EQ(U::normalizeDriveLetter("D:/x"), "D:/x");
    EXPECT_EQ(U::normalizeDriveLetter(""), "");
}

TEST(UrlUtils, LocalFileRoundTrip)
{
    EXPECT_EQ(U::fromLocalFile("/tmp/a b.png"), "file:///tmp/a b.png");
    EXPECT_EQ(U::toLocalFile("file:///tmp/a%20b.png"), "/tmp/a b.png");
    EXPECT_EQ(U::toLocalFile(U::fromLocalFile("/tmp/x.mvx")), "/tmp/x.mvx");
}

TEST(UrlUtils, SubPathTable)
{
    struct Case
    {
        const char* path;
        const char* dir;
        bool inside;
    };
    // The comparison is by text: case and backslashes count, C:/a/bc is not inside C:/a/b, and a
    // folder given with a final slash does not hold itself written without one.
    const Case cases[] = {
        {"C:/a/bc", "C:/a/b", false}, {"C:/a/b/c", "C:/a/b", true}, {"C:/a/b", "C:/a/b/", false},
        {"C:/a/b/", "C:/a/b/", true}, {"C:/a/b", "C:/a/b", true},    {"C:/a", "C:/a/b", false},
        {"C:\\a\\b", "C:/a", false},  {"C:/A/b", "C:/a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::isSubPath(c.path, c.dir), c.inside) << c.path << " in " << c.dir;
        EXPECT_EQ(U::isParentPath(c.dir, c.path), c.inside) << c.path << " in " << c.dir;
    }
}
