#include <gtest/gtest.h>

#include <string>

#include "UrlToolsFixture.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageUrlPrefix.h"
#include "support/RunOnStack.h"

using namespace Ptv::MVXDataControl;
using namespace UrlToolsFixture;
namespace U = Ptv::MVXDataControl::UrlTools;

namespace {

// For a rejected URL only valid is compared; segments and written are read for accepted ones.
struct ParseCase
{
    const char* url;
    bool valid;
    std::size_t segments;
    const char* written; // text written back from the parsed form
};

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(UrlTools, ParsesAndWritesTheTextForm)
{
    const ParseCase cases[] = {
        {"pkg:///", true, 0, "pkg:///"},
        {"PKG:///a", false, 0, nullptr},
        {"pkg://a", false, 0, nullptr},
        {"a/b", false, 0, nullptr},
        {"pkg:///a/b/", true, 2, "pkg:///a/b"},
        {"pkg:////a", true, 1, "pkg:///a"},
        {"pkg:///a//b", true, 2, "pkg:///a/b"},
        {"pkg:///?dependency=5", true, 1, "pkg:///?dependency=5"},
        {"pkg:///?", true, 1, "pkg:///"},
        {"pkg:///#", true, 1, "pkg:///"},
        {"pkg:///a?x=1&&y=2", true, 1, "pkg:///a?x=1&y=2"},
        {"pkg:///a?x=1&", true, 1, "pkg:///a?x=1"},
        {"pkg:///a?x", false, 0, nullptr},
        {"pkg:///a?=1", false, 0, nullptr},
        {"pkg:///a?x=", true, 1, "pkg:///a?x="},
        {"pkg:///a?x=1&x=2", true, 1, "pkg:///a?x=1"},
        {"pkg:///a?z=1&b=2", true, 1, "pkg:///a?b=2&z=1"},
        {"pkg:///a?x=1=2", false, 1, nullptr},
        {"pkg:///a#f#g", false, 0, nullptr},
        {"pkg:///a?x=1?y=2", false, 0, nullptr},
        {"pkg:///a#f?g=h", true, 1, "pkg:///a#f?g=h"},
        {"pkg:///a#", true, 1, "pkg:///a"},
        {"pkg:///a?x=1/b?dependency=3", true, 2, "pkg:///a?x=1/b?dependency=3"},
        {"pkg:///g?typeParam=T&dependency=1&UVSetMaterialMapIndexParam=0&SceneMaterialMapNameType=m", true, 1,
         "pkg:///g?SceneMaterialMapNameType=m&UVSetMaterialMapIndexParam=0&dependency=1&typeParam=T"},
        // Plain identifiers holding "%" or "=" stand and read as they are.
        {"pkg:///50%=Mix?dependency=2", true, 1, "pkg:///50%=Mix?dependency=2"},
        {"pkg:///100%/a%b", true, 2, "pkg:///100%/a%b"},
    };
    for (const ParseCase& c : cases) {
        U::ParsedUrl parsed;
        EXPECT_EQ(U::parseUrl(q(c.url), parsed), c.valid) << c.url;
        EXPECT_EQ(U::isValidUrl(q(c.url)), c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(parsed.size(), c.segments) << c.url;
        QString written;
        EXPECT_TRUE(U::toString(parsed, written));
        EXPECT_EQ(written, q(c.written)) << c.url;
    }
}

TEST(UrlTools, ParsedSegmentsKeepTheirParts)
{
    U::ParsedUrl parsed;
    ASSERT_TRUE(U::parseUrl(q("pkg:///a?x=1/b?dependency=3"), parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].path, q("a"));
    EXPECT_EQ(parsed[0].queryItems.value(q("x")), q("1"));
    EXPECT_TRUE(parsed[0].fragment.isNull());
    EXPECT_EQ(parsed[1].queryItems.value(q("dependency")), q("3"));

    ASSERT_TRUE(U::parseUrl(q("pkg:///a#"), parsed));
    EXPECT_FALSE(parsed[0].fragment.isNull());
    EXPECT_TRUE(parsed[0].fragment.isEmpty());

    ASSERT_TRUE(U::parseUrl(q("pkg:///a#f?g=h"), parsed));
    EXPECT_EQ(parsed[0].fragment, q("f?g=h"));
    EXPECT_TRUE(parsed[0].queryItems.isEmpty());

    // The segments read before a fault stay.
    EXPECT_FALSE(U::parseUrl(q("pkg:///a/b?x"), parsed));
    // The item x has no equals sign, so b fails after a was stored. The segment of the parse
    // before is gone, since the call starts its result afresh.
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].path, q("a"));

    // The second form assigns only on success.
    QString target = q("keep");
    EXPECT_TRUE(U::toString(target, U::ParsedUrl{}));
    EXPECT_EQ(target, getPackageUrlPrefix());
}

TEST(UrlTools, SeparatorsInTextsAreEscapedAndReadBack)
{
    // Each text holds separators that, written as they are, would end its
    // token and let the rest be read as path, query items or another
    // segment.
    U::UrlSegment segment;
    segment.path = q("Wood?dependency=9/x#y%2F");
    segment.setQueryItem(q("parameterNameParam"), q("a&typeParam=GraphOutputType/b?c#d"));
    segment.setQueryItem(q("dependency"), q("7"));
    segment.fragment = q("f/g#h");
    QString written;
    U::toString(U::ParsedUrl{segment}, written);
    // The path escapes ?, / and # but leaves the equals sign; in a query value & and = are escaped
    // too. The %2F already in the path text gets its percent sign written as %25, giving %252F, or
    // it would be read back as a slash.
    EXPECT_EQ(written, q("pkg:///Wood%3Fdependency=9%2Fx%23y%252F"
                         "?dependency=7&parameterNameParam=a%26typeParam%3DGraphOutputType%2Fb%3Fc%23d"
                         "#f%2Fg%23h"));

    U::ParsedUrl parsed;
    ASSERT_TRUE(U::parseUrl(written, parsed));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].path, segment.path);
    EXPECT_EQ(parsed[0].queryItems, segment.queryItems);
    EXPECT_EQ(parsed[0].fragment, segment.fragment);
    EXPECT_EQ(U::getDependencyUid(written), 7u);

    // A value set through the query functions reads back unchanged.
    QString url = q("pkg:///g?dependency=1");
    // Takes the value as plain text and escapes it, and getQueryItem below undoes the escapes.
    EXPECT_TRUE(U::setQueryItem(url, q("k"), q("x&y=z/w")));
    QString value;
    EXPECT_TRUE(U::getQueryItem(url, q("k"), value));
    EXPECT_EQ(value, q("x&y=z/w"));
    EXPECT_EQ(U::getDependencyUid(url), 1u);
}

TEST(UrlTools, PercentSignsRoundTripWithoutChangingPlainTexts)
{
    // Lone signs, unfinished escapes and complete ones each go through the path and a query value.
    // The text a%2Fb, for one, must not come back as a/b.
    const char* texts[] = {"50%", "a%b", "%", "%%", "a%2Fb", "%25", "%3d", "%2", "x%%2F", "%/"};
    for (const char* text : texts) {
        U::UrlSegment segment;
        segment.path = q(text);
        segment.setQueryItem(q("k"), q(text));
        QString written;
        U::toString(U::ParsedUrl{segment}, written);
        U::ParsedUrl parsed;
        ASSERT_TRUE(U::parseUrl(written, parsed)) << text;
        ASSERT_EQ(parsed.size(), 1u) << text;
        EXPECT_EQ(parsed[0].path, q(text)) << written.toStdString();
        EXPECT_EQ(parsed[0].queryItems.value(q("k")), q(text)) << written.toStdString();
    }
    // A "%" that cannot be read as an escape is written as it is.
    U::UrlSegment plain;
    // The o after the percent sign is no hexadecimal digit, so %of cannot be taken for an escape.
    plain.path = q("50%off");
    QString written;
    U::toString(U::ParsedUrl{plain}, written);
    EXPECT_EQ(written, q("pkg:///50%off"));
}

TEST(UrlTools, DependencyItem)
{
    // A uid of 0 stands for none: the item is missing, is no number or is negative, or the URL has
    // another scheme. Only the last segment is asked, so the 3 in a?dependency=3/b does not count,
    // and the key is compared with case. 4294967295 is the largest unsigned 32-bit value.
    const std::pair<const char*, unsigned> uids[] = {
        {"pkg:///a?dependency=42", 42u},       {"pkg:///?dependency=4294967295", 4294967295u},
        {"pkg:///a?dependency=abc", 0u},       {"pkg:///a?dependency=-1", 0u},
        {"pkg:///a?dependency=3/b", 0u},       {"pkg:///a", 0u},
        {"pkg:///", 0u},                       {"pkg:///a?Dependency=5", 0u},
        {"file:///a?dependency=5", 0u},
    };
    for (const auto& [url, uid] : uids)
        EXPECT_EQ(U::getDependencyUid(q(url)), uid) << url;

    EXPECT_TRUE(U::hasDependencyQuery(q("pkg:///a?dependency=")));
    EXPECT_FALSE(U::hasDependencyQuery(q("pkg:///a?dependencyx=1")));

    QString url = q("pkg:///");
    // The bare prefix has no segment that could hold the item, so the call fails and leaves the
    // text as it was.
    EXPECT_FALSE(U::setDependencyUid(url, 5));
    EXPECT_EQ(url, q("pkg:///"));
    url = q("pkg:///a?typeParam=T");
    EXPECT_TRUE(U::setDependencyUid(url, 5));
    EXPECT_EQ(url, q("pkg:///a?dependency=5&typeParam=T"));
    U::removeDependencyQuery(url);
    EXPECT_EQ(url, q("pkg:///a?typeParam=T"));
    // Writing this URL anew would sort its items to b=2&z=1, so the unchanged order shows that
    // nothing was rewritten.
    url = q("pkg:///a?z=1&b=2"); // untouched without the item
    U::removeDependencyQuery(url);
    EXPECT_EQ(url, q("pkg:///a?z=1&b=2"));
}

TEST(UrlTools, QueryItemFunctions)
{
    QString value = q("unchanged");
    EXPECT_FALSE(U::getQueryItem(q("pkg:///a?x=1"), q("y"), value));
    EXPECT_EQ(value, q("unchanged"));
    EXPECT_TRUE(U::getQueryItem(q("pkg:///a?x=1"), q("x"), value));
    EXPECT_EQ(value, q("1"));
    EXPECT_FALSE(U::hasQueryItem(q("pkg:///a?x=1/b"), q("x"))); // only the last segment counts

    const QString source = q("pkg:///a?x=1");
    QString target;
    // The form with a target leaves the source alone and, when it fails as below, the target too.
    EXPECT_TRUE(U::setQueryItem(source, q("x"), q("2"), target));
    EXPECT_EQ(target, q("pkg:///a?x=2"));
    EXPECT_EQ(source, q("pkg:///a?x=1"));
    target = q("kept");
    EXPECT_FALSE(U::setQueryItem(q("pkg:///"), q("x"), q("2"), target));
    EXPECT_EQ(target, q("kept"));

    EXPECT_FALSE(U::removeQueryItem(source, q("y"), target));
    EXPECT_TRUE(U::removeQueryItem(source, q("x"), target));
    EXPECT_EQ(target, q("pkg:///a"));
    QString inPlace = q("pkg:///a?x=1&y=2");
    EXPECT_TRUE(U::removeQueryItem(inPlace, q("y")));
    EXPECT_EQ(inPlace, q("pkg:///a?x=1"));

    QString url = q("pkg:///a?uid=12");
    EXPECT_EQ(U::getUidQueryItem(url), 12u);
    EXPECT_TRUE(U::setUidQueryItem(url, 13));
    EXPECT_EQ(url, q("pkg:///a?uid=13"));
    EXPECT_TRUE(U::setUidQueryItem(url, 14, target));
    EXPECT_EQ(target, q("pkg:///a?uid=14"));
    EXPECT_TRUE(U::removeUidQueryItem(url, target));
    EXPECT_EQ(target, q("pkg:///a"));
    EXPECT_TRUE(U::removeUidQueryItem(url));
    EXPECT_FALSE(U::removeUidQueryItem(url));

    url = q("pkg:///a/b?x=1&y=2#f");
    EXPECT_TRUE(U::clearQueryItems(url));
    EXPECT_EQ(url, q("pkg:///a/b#f"));
    url = q("nope");
    EXPECT_FALSE(U::clearQueryItems(url));
    EXPECT_EQ(url, q("nope"));

    url = q("pkg:///a/b");
    U::removePackagePrefixInPlace(url);
    EXPECT_EQ(url, q("a/b"));
    // The prefix is compared with case; a text without it comes back as it is.
    EXPECT_EQ(U::removePackagePrefix(q("Pkg:///a")), q("Pkg:///a"));
    EXPECT_EQ(U::removePackagePrefix(q("pkg:///x")), q("x"));
}

TEST(UrlTools, PrefixMatchingAndReplacement)
{
    struct PrefixCase
    {
        const char* prefix;
        const char* url;
        bool matches;
    };
    // A prefix has to end where a segment ends, so a matches a/b but not ab. The dependency of
    // both has to agree as well: 1 against 2 fails, none against 3 fails, and an empty item counts
    // like none.
    const PrefixCase cases[] = {
        {"pkg:///a?dependency=1", "pkg:///a/b?dependency=1", true},
        {"pkg:///a?dependency=1", "pkg:///a/b?dependency=2", false},
        {"pkg:///a?dependency=1", "pkg:///a?dependency=1", true},
        {"pkg:///a", "pkg:///ab", false},
        {"pkg:///a", "pkg:///a/b", true},
        {"pkg:///a", "pkg:///a/b?dependency=3", false},
        {"pkg:///Materials?dependency=7", "pkg:///Materials/wood?dependency=7", true},
        {"pkg:///Materials?dependency=7", "pkg:///Materialsx", false},
        {"pkg:///Materials?dependency=7", "pkg:///Materials#x", false},
        {"pkg:///a.b", "pkg:///aXb", false}, // the prefix is taken literally
        {"pkg:///a?dependency=", "pkg:///a/b", true},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(U::matchesPrefix(q(c.prefix), q(c.url)), c.matches) << c.prefix << " " << c.url;

    // Ignores the dependency of the URL and compares the text in front; a prefix with a query of
    // its own does not fit, as /b follows a in the URL.
    EXPECT_TRUE(U::matchesPlainPrefix(q("pkg:///a"), q("pkg:///a/b?dependency=3")));
    EXPECT_FALSE(U::matchesPlainPrefix(q("pkg:///a?dependency=1"), q("pkg:///a/b?dependency=1")));

    QString url = q("pkg:///a/b?dependency=1");
    // Only the path changes: a becomes c, while b and dependency=1 stay, although the new prefix
    // names 9.
    EXPECT_TRUE(U::replacePrefix(q("pkg:///a?dependency=1"), q("pkg:///c?dependency=9"), url));
    EXPECT_EQ(url, q("pkg:///c/b?dependency=1"));
    EXPECT_FALSE(U::replacePrefix(q("pkg:///a?dependency=2"), q("pkg:///c"), url));
    EXPECT_EQ(url, q("pkg:///c/b?dependency=1"));

    QString target = q("kept");
    EXPECT_FALSE(U::assignSegmentPath(target, q("x/y")));
    EXPECT_FALSE(U::assignSegmentPath(target, q("x?y")));
    EXPECT_FALSE(U::assignSegmentPath(target, q("x#y")));
    EXPECT_EQ(target, q("kept"));
    EXPECT_TRUE(U::assignSegmentPath(target, q("x_y")));
    EXPECT_EQ(target, q("x_y"));
}

TEST(UrlTools, BuildsUrlsOfItemsFromTheirParents)
{
    LoadedPackages loaded;
    Package* package = loaded.addPackage("pkg", 7);
    auto* maps = addItem<Group>(package->content, "Maps", 10);
    auto* wood = addItem<Graph>(maps->content, "Wood", 11);
    auto* twin = addItem<Graph>(maps->content, "Wood", 12);

    EXPECT_EQ(U::getObjectUrl(wood), q("pkg:///Maps/Wood?dependency=7"));
    // Both graphs share folder and identifier and so share a URL; it names a place and does not
    // tell twins apart.
    EXPECT_EQ(U::getObjectUrl(twin), q("pkg:///Maps/Wood?dependency=7"));
    // A member object gives the URL of the item that holds it: the parameter list and the uid give
    // Wood, the content list of Maps gives Maps.
    EXPECT_EQ(U::getObjectUrl(&wood->paramInputs), q("pkg:///Maps/Wood?dependency=7"));
    EXPECT_EQ(U::getObjectUrl(&wood->uid), q("pkg:///Maps/Wood?dependency=7"));
    EXPECT_EQ(U::getObjectUrl(&maps->content), q("pkg:///Maps?dependency=7"));
    EXPECT_EQ(U::getObjectUrl(package), q("pkg:///?dependency=7"));
    EXPECT_EQ(U::getObjectUrl(&package->content), q("pkg:///?dependency=7"));

    // Segments already in the parsed URL stay behind the item path.
    U::ParsedUrl parsed(1);
    parsed[0].path = q("tail");
    // Maps and Wood are put before tail, and the dependency goes to the last segment, where
    // getDependencyUid looks for it.
    EXPECT_TRUE(U::buildObjectUrl(wood, parsed));
    QString written;
    U::toString(parsed, written);
    EXPECT_EQ(written, q("pkg:///Maps/Wood/tail?dependency=7"));

    // A package of the list without an entry, and objects under no package.
    Package* unknown = loaded.addPackage("unknown", 0);
    auto* orphanGraph = addItem<Graph>(unknown->content, "G");
    // In the packages list a package needs an entry, or there is no uid to write and the URL is
    // empty. The loose package further down is in no list and gets a path without a dependency.
    EXPECT_EQ(U::getObjectUrl(orphanGraph), QString());
    EXPECT_EQ(U::getObjectUrl(unknown), QString());
    Graph detached;
    EXPECT_EQ(U::getObjectUrl(&detached), QString());
    EXPECT_EQ(U::getObjectUrl(nullptr), QString());

    // A package outside every packages list gives bare paths.
    Package loose;
    auto* looseGraph = addItem<Graph>(loose.content, "G");
    EXPECT_EQ(U::getObjectUrl(looseGraph), q("pkg:///G"));
    EXPECT_EQ(U::getObjectUrl(&loose), q("pkg:///"));
}

TEST(UrlTools, ResolvesUrlsToTheObjectsTheyName)
{
    LoadedPackages loaded;
    Package* first = loaded.addPackage("first", 7);
    Package* second = loaded.addPackage("second", 9);
    auto* mapsA = addItem<Group>(first->content, "Maps", 1);
    auto* mapsB = addItem<Group>(first->content, "Maps", 2);
    // Sits in the second folder called Maps, so a search that stops at the first folder of the
    // name would miss it.
    auto* wood = addItem<Graph>(mapsB->content, "Wood", 3);
    auto* other = addItem<Graph>(second->content, "Wood", 4);
    auto* inFirstMaps = addItem<Function>(mapsA->content, "Fn", 5);
    auto* sameNameA = addItem<Graph>(second->content, "Twin", 6);
    auto* sameNameB = addItem<Graph>(second->content, "Twin", 8);
    (void)sameNameB;

    BaseObject* root = &loaded.root;
    EXPECT_EQ(U::getBoxesFromUrl(root, U::getObjectUrl(wood)).get(), wood); // second folder searched
    EXPECT_EQ(U::getBoxesFromUrl(root, U::getObjectUrl(inFirstMaps)).get(), inFirstMaps);
    EXPECT_EQ(U::getBoxesFromUrl(root, U::getObjectUrl(other)).get(), other);
    EXPECT_EQ(U::getBoxesFromUrl(root, q("pkg:///?dependency=7")).get(), first);
    EXPECT_EQ(U::getBoxesFromUrl(root, q("pkg:///Twin?dependency=9")).get(), sameNameA);
    // From an object inside the tree the packages list is found above it.
    EXPECT_EQ(U::getBoxesFromUrl(mapsA, q("pkg:///Wood?dependency=9")).get(), other);

    // The uid 8 belongs to an item and to no package, and maps differs from Maps by case. Deeper
    // asks for something below a graph, and the bare prefix has no segment to name an object.
    const char* misses[] = {
        "pkg:///Maps/Wood?dependency=abc", "pkg:///Maps/Wood?dependency=0", "pkg:///Maps/Wood?dependency=8",
        "pkg:///Maps/Nothing?dependency=7", "pkg:///Maps/Wood/Deeper?dependency=7", "pkg:///",
        "pkg:///maps/wood?dependency=7",    "not a url",
    };
    for (const char* url : misses)
        EXPECT_TRUE(U::getBoxesFromUrl(root, q(url)).isNull()) << url;

    // Without "dependency": below the start object, packages in list order.
    EXPECT_EQ(U::getBoxesFromUrl(root, q("pkg:///Wood")).get(), other);
    EXPECT_EQ(U::getBoxesFromUrl(root, q("pkg:///Maps/Wood")).get(), wood);
    // The path is looked up below the start object, and mapsB holds Wood but no Maps; from the
    // package itself the same path works.
    EXPECT_EQ(U::getBoxesFromUrl(mapsB, q("pkg:///Maps/Wood")).isNull(), true);
    EXPECT_EQ(U::getBoxesFromUrl(first, q("pkg:///Maps/Wood")).get(), wood);

    // With "dependency" but a start object outside the packages list.
    Package loose;
    EXPECT_TRUE(U::getBoxesFromUrl(&loose, q("pkg:///?dependency=7")).isNull());

    // An unregistered package names nothing.
    loaded.table()->removeEntry(first);
    EXPECT_TRUE(U::getBoxesFromUrl(root, q("pkg:///Maps/Wood?dependency=7")).isNull());
}

TEST(UrlTools, ResolvesAUrlThroughFoldersNestedDeeperThanTheStackWouldHold)
{
    // Each level holds an empty folder and then the folder that goes on,
    // both named "f": the first is tried and given up at each level.
    constexpr int depth = 3000;
    LoadedPackages loaded;
    Package* package = loaded.addPackage("deep", 7);
    Content* content = &package->content;
    std::string url = "pkg:///";
    for (int level = 0; level < depth; ++level) {
        // Folder uids are 1 and 2 at level 0 and 5999 and 6000 at the last, so no two folders
        // share one. The first folder stays empty; content then moves into the second.
        addItem<Group>(*content, "f", unsigned(2 * level + 1));
        content = &addItem<Group>(*content, "f", unsigned(2 * level + 2))->content;
        url += "f/";
    }
    auto* leaf = addItem<Graph>(*content, "leaf", 1);
    BaseObject* root = &loaded.root;
    BaseObject* found = nullptr;
    bool missed = false;
    // The stack has 262144 bytes, about 87 for each of the 3000 levels, too little for a call per
    // level. The tree is built and destroyed outside it, so only the two lookups run there.
    EXPECT_TRUE(TestSupport::runOnStackOf(256 * 1024, [&] {
        found = U::getBoxesFromUrl(root, QString::fromStdString(url + "leaf?dependency=7")).get();
        missed = U::getBoxesFromUrl(root, QString::fromStdString(url + "nothing?dependency=7")).isNull();
    }));
    EXPECT_EQ(found, leaf);
    EXPECT_TRUE(missed);
}

TEST(UrlTools, IdentifierCannotRedirectAReference)
{
    // An identifier read from a file that spells another package's URL.
    LoadedPackages loaded;
    Package* first = loaded.addPackage("first", 7);
    Package* victim = loaded.addPackage("victim", 9);
    // Unescaped, this identifier would put dependency=9 into the URL and make it name the Wood of
    // the other package. With the escapes the URL keeps uid 7 and leads back to this graph.
    auto* crafted = addItem<Graph>(first->content, "Wood?dependency=9&x=");
    auto* target = addItem<Graph>(victim->content, "Wood");
    (void)target;
    // A graph called a/b and a graph b in a folder a would share one URL if the slash were written
    // plainly; the escape keeps them apart.
    auto* slashed = addItem<Graph>(first->content, "a/b");
    auto* folder = addItem<Group>(first->content, "a");
    auto* inner = addItem<Graph>(folder->content, "b");

    const QString url = U::getObjectUrl(crafted);
    EXPECT_EQ(U::getDependencyUid(url), 7u);
    EXPECT_EQ(U::getBoxesFromUrl(&loaded.root, url).get(), crafted);
    EXPECT_EQ(U::getBoxesFromUrl(&loaded.root, U::getObjectUrl(slashed)).get(), slashed);
    EXPECT_EQ(U::getBoxesFromUrl(&loaded.root, U::getObjectUrl(inner)).get(), inner);
}

TEST(UrlTools, FindsThePackageOfAUrl)
{
    LoadedPackages loaded;
    Package* first = loaded.addPackage("first", 7);
    Package* second = loaded.addPackage("second", 9);
    auto* graph = addItem<Graph>(second->content, "G");
    (void)graph;
    // Both packages get the same file uid, as the lookup returns each match in list order and
    // compares with case.
    first->fileUID.setValueNoHistory("{abc}");
    second->fileUID.setValueNoHistory("{abc}");
    const U::ObjectBox root(&loaded.root);

    // Gives the package and not the item. With a dependency the path is not checked, as Anything
    // does not exist; without one, the package that holds the path is searched for. An unknown uid
    // gives null.
    EXPECT_EQ(U::findBoxes(q("pkg:///Anything?dependency=7"), root).get(), first);
    EXPECT_EQ(U::findBoxes(q("pkg:///G"), root).get(), second);
    EXPECT_EQ(U::findBoxes(q("pkg:///G?dependency=5"), root).isNull(), true);
    EXPECT_EQ(U::findBoxes(q("pkg:///Missing"), root).isNull(), true);

    const auto found = U::findPackagesByFileUid(&loaded.root, q("{abc}"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].get(), first);
    EXPECT_EQ(found[1].get(), second);
    EXPECT_TRUE(U::findPackagesByFileUid(&loaded.root, q("{ABC}")).empty());
}
