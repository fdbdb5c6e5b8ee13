// Format updaters 1.1.0.11000 to 1.1.0.20104: library dependency split,
// aliased URLs, resource types, internal URLs, font data separators.
#include <gtest/gtest.h>

#include <QBuffer>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20104.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;
using Replacement = FormatUpdaterDom::ValueReplacement;

// --- 1.1.0.11000 --------------------------------------------------------------

namespace {

/// Made-up rows: two combined libraries; three graphs, two of which moved
/// into the same new package.
MVXFormatUpdater11000::Tables madeUpLibraryTables()
{
    MVXFormatUpdater11000::Tables tables;
    tables.deprecatedDependencies = {QStringLiteral("mvx://combined_a.mvx"), QStringLiteral("mvx://combined_b.mvx")};
    // The key is the old instance path without its query. The value holds the new path first, then
    // the file name of the package that now contains the graph.
    tables.libraryGraphs.insert(QStringLiteral("pkg://combined_a/noise/perlin"),
                                {QStringLiteral("pkg://perlin"), QStringLiteral("mvx://noises.mvx")});
    tables.libraryGraphs.insert(QStringLiteral("pkg://combined_a/noise/voronoi"),
                                {QStringLiteral("pkg://voronoi"), QStringLiteral("mvx://noises.mvx")});
    tables.libraryGraphs.insert(QStringLiteral("pkg://combined_b/blur"),
                                {QStringLiteral("pkg://blur"), QStringLiteral("mvx://blur.mvx")});
    return tables;
}

// Writes no type element, so the type values found in a result come from the dependencies the
// updater created.
QByteArray libraryDependency(const QByteArray& file, const QByteArray& uid)
{
    return "<dependency><filename v=\"" + file + "\"/><uid v=\"" + uid + "\"/></dependency>";
}

// Builds the full element chain from compNode down to value, because the updater finds instance
// paths by their place in that chain and not by the value element alone.
QByteArray libraryInstance(const QByteArray& path)
{
    return "<compNode><compImplementation><compInstance><path><value v=\"" + path
        + "\"/></path></compInstance></compImplementation></compNode>";
}

// Both arguments are inserted as raw XML, which lets a test add damaged elements next to good
// ones.
QByteArray libraryPackage(const QByteArray& dependencies, const QByteArray& instances)
{
    return oldPackage("  <dependencies>" + dependencies + "</dependencies>\n  <content><graph><compNodes>" + instances
                      + "</compNodes></graph></content>");
}

// The constructor body runs after the member initialisers, so the rows go into a finished updater.
// Each test gets its own fixture object, hence its own tables.
class LibrarySplit : public testing::Test
{
protected:
    LibrarySplit() { updater.setTables(madeUpLibraryTables()); }

    MVXFormatUpdater11000 updater {DataVersion(1, 1, 0, 11000), DataVersion(1, 1, 0, 7049), 0};
    // Makes new uids predictable: the first one handed out is first(), the next is first() + 1.
    FixedUids uids;
};

} // namespace

// Only the dependencies listed as deprecated go; mine.mvx keeps its uid 9. An instance is looked
// up by its path without the query, so the old "?dependency=6" is dropped and the new uid takes
// its place, and a path without a query matches too. The lookup is case-sensitive, so PERLIN
// stays, as does a path that has no row.
TEST_F(LibrarySplit, DeprecatedDependenciesGoAndMovedGraphsGetOneNewDependencyPerPackage)
{
    const QByteArray text
        = libraryPackage(libraryDependency("mvx://combined_a.mvx", "5") + libraryDependency("mine.mvx", "9")
                             + libraryDependency("mvx://combined_b.mvx", "6"),
                         libraryInstance("pkg://combined_b/blur?dependency=6")
                             + libraryInstance("pkg://combined_a/noise/voronoi?dependency=5")
                             + libraryInstance("pkg://combined_a/noise/perlin")
                             + libraryInstance("pkg://combined_a/noise/PERLIN") + libraryInstance("pkg:///mine"));
    const UpdateOutcome result = runUpdater(updater, text);
    ASSERT_TRUE(result.ok);
    // New dependencies in the order of their file names, uids from the clock
    // and counter.
    const QString blurUid = QString::number(uids.first());
    const QString noisesUid = QString::number(uids.first() + 1);
    EXPECT_EQ(valuesOf(result.text, "filename"), (QStringList {"mine.mvx", "mvx://blur.mvx", "mvx://noises.mvx"}));
    EXPECT_EQ(valuesOf(result.text, "uid"), (QStringList {"9", blurUid, noisesUid}));
    EXPECT_EQ(valuesOf(result.text, "type"), (QStringList {"package", "package"}));
    // Voronoi and perlin moved into the same package, so both carry the one uid of noises.mvx. The
    // instances keep their order in the file, although dependencies are created in file name
    // order.
    EXPECT_EQ(valuesOf(result.text, "value"),
              (QStringList {"pkg://blur?dependency=" + blurUid, "pkg://voronoi?dependency=" + noisesUid,
                            "pkg://perlin?dependency=" + noisesUid, "pkg://combined_a/noise/PERLIN", "pkg:///mine"}));
    // Removals come first. Each path change is then listed indented below the dependency that was
    // created for it.
    EXPECT_EQ(reportLines(result.report),
              (QStringList {
                  "0 Remove deprecated dependency: \"mvx://combined_a.mvx\"",
                  "0 Remove deprecated dependency: \"mvx://combined_b.mvx\"",
                  "0 Create new dependency: \"mvx://blur.mvx\"",
                  "  0 Change instance path from \"pkg://combined_b/blur?dependency=6\" to \"pkg://blur?dependency="
                      + blurUid + "\"",
                  "0 Create new dependency: \"mvx://noises.mvx\"",
                  "  0 Change instance path from \"pkg://combined_a/noise/voronoi?dependency=5\" to "
                  "\"pkg://voronoi?dependency="
                      + noisesUid + "\"",
                  "  0 Change instance path from \"pkg://combined_a/noise/perlin\" to \"pkg://perlin?dependency="
                      + noisesUid + "\"",
              }));
    // Pins the child order of a new dependency, the one-space indent, and the zeros written for
    // fileUID and versionUID.
    EXPECT_TRUE(
        result.text.contains("<dependency>\n   <filename v=\"mvx://blur.mvx\"/>\n   <uid v=\"" + blurUid.toUtf8()
                             + "\"/>\n   <type v=\"package\"/>\n   <fileUID v=\"0\"/>\n   <versionUID v=\"0\"/>"));
}

TEST_F(LibrarySplit, NewUidsAvoidTheKeptDependenciesAndZero)
{
    // The first two candidates are taken by kept dependencies.
    const QByteArray taken = QByteArray::number(uids.first());
    // Together with the uid above, this blocks first() and first() + 1, so the updater has to go
    // on past both to find a free uid.
    const QByteArray next = QByteArray::number(uids.first() + 1);
    const UpdateOutcome result
        = runUpdater(updater,
                     libraryPackage(libraryDependency("a.mvx", taken) + libraryDependency("b.mvx", next),
                                    libraryInstance("pkg://combined_b/blur")));
    ASSERT_TRUE(result.ok);
    const QStringList all = valuesOf(result.text, "uid");
    ASSERT_EQ(all.size(), 3);
    // The new dependency comes after the two kept ones, so its uid is at index 2. The checks name
    // the forbidden values and leave open which free one is chosen.
    EXPECT_NE(all.at(2), QString::fromUtf8(taken));
    EXPECT_NE(all.at(2), QString::fromUtf8(next));
    EXPECT_NE(all.at(2), QStringLiteral("0"));
}

// 4000000000 is above 2147483647, the signed 32-bit limit, but still fits an unsigned 32-bit
// number. If it were read as signed, the file would count as malformed and nothing would be
// converted.
TEST_F(LibrarySplit, AUidAboveTheSignedRangeIsAUid)
{
    const UpdateOutcome result = runUpdater(
        updater,
        libraryPackage(libraryDependency("mvx://combined_b.mvx", "5") + libraryDependency("big.mvx", "4000000000"),
                       libraryInstance("pkg://combined_b/blur?dependency=5")));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "filename"), (QStringList {"big.mvx", "mvx://blur.mvx"}));
    EXPECT_EQ(valuesOf(result.text, "value").value(0), "pkg://blur?dependency=" + QString::number(uids.first()));
}

// The whole file has to be checked before the first edit. Every case pairs work the updater could
// do, a removable dependency and a movable instance, with a single defect, so a partial conversion
// would show in the text. The update still returns true, and the warning gives the reason.
TEST_F(LibrarySplit, AMalformedFileIsLeftWholeWithAWarning)
{
    struct Case
    {
        QByteArray dependencies;
        QByteArray instances;
        QString reason;
    };
    // In order: a dependency without a filename element, a uid that is not a number, a uid one
    // above the largest unsigned 32-bit value 4294967295, and an instance whose path has no value
    // element.
    const Case cases[] = {
        {libraryDependency("mvx://combined_a.mvx", "5") + "<dependency><uid v=\"3\"/></dependency>",
         libraryInstance("pkg://combined_b/blur"), "a dependency has no file name"},
        {libraryDependency("mvx://combined_a.mvx", "5") + libraryDependency("other.mvx", "x12"),
         libraryInstance("pkg://combined_b/blur"), "the dependency \"other.mvx\" has no valid uid"},
        {libraryDependency("mvx://combined_a.mvx", "5") + libraryDependency("other.mvx", "4294967296"),
         libraryInstance("pkg://combined_b/blur"), "the dependency \"other.mvx\" has no valid uid"},
        {libraryDependency("mvx://combined_a.mvx", "5"),
         libraryInstance("pkg://combined_b/blur") + "<compInstance><path/></compInstance>", "an instance has no path"},
    };
    for (const Case& entry : cases) {
        const QByteArray text = libraryPackage(entry.dependencies, entry.instances);
        const UpdateOutcome result = runUpdater(updater, text);
        EXPECT_TRUE(result.ok);
        // Written back (variant A) but unchanged: no dependency removed, no
        // instance repointed.
        UpdaterDocument original;
        // Sending the input through the parser and the one-space writer gives the expected bytes,
        // so the new layout is not mistaken for an edit.
        ASSERT_TRUE(original.setContent(text));
        EXPECT_EQ(result.text, original.toByteArray(1));
        EXPECT_EQ(reportLines(result.report), QStringList {"3 Library dependencies left unchanged: " + entry.reason});
    }
}

TEST(LibrarySplitShipped, WithoutRowsNothingChangesButTheLayout)
{
    const MVXFormatUpdater11000 updater(DataVersion(1, 1, 0, 11000), DataVersion(1, 1, 0, 7049), 0);
    EXPECT_TRUE(updater.tables().deprecatedDependencies.isEmpty());
    EXPECT_TRUE(updater.tables().libraryGraphs.isEmpty());
    const QByteArray text
        = libraryPackage(libraryDependency("mvx://anything.mvx", "5"), libraryInstance("pkg://anything/graph"));
    const UpdateOutcome result = runUpdater(updater, text);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.report->children().isEmpty());
    EXPECT_EQ(valuesOf(result.text, "filename"), QStringList {"mvx://anything.mvx"});
    EXPECT_EQ(valuesOf(result.text, "value"), QStringList {"pkg://anything/graph"});
}

// --- 1.1.0.14547 and 1.1.0.15284 ------------------------------------------------

TEST(AliasedUrlFix, TheSlashGoesAfterANameOfTwoCharactersOrMore)
{
    const struct
    {
        const char* url;
        const char* fixed;
    } cases[] = {{"alias:/folder/file.png", "alias://folder/file.png"},
                 {"ab:/c", "ab://c"},
                 {"alias://folder/file.png", nullptr},
                 {"C:/folder/file.png", nullptr},
                 {"x:/a", nullptr},
                 {"name:/", nullptr},
                 {"ab://x:/y", nullptr},
                 {"no scheme", nullptr}};
    for (const auto& entry : cases) {
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        // Starts as true so that the call has to clear it for an unchanged URL; starting from
        // false would hide a flag that was never written.
        bool changed = true;
        const QString url = QString::fromLatin1(entry.url);
        const QString result = MVXFormatUpdater14547FixAliasedUrl::fixAliasedUrl(url, report, &changed);
        EXPECT_EQ(changed, entry.fixed != nullptr) << entry.url;
        EXPECT_EQ(result, entry.fixed ? QString::fromLatin1(entry.fixed) : url);
        EXPECT_EQ(reportLines(report).size(), entry.fixed ? 1 : 0);
    }
}

// The search in the content also reaches resources inside nested groups, where the drive path
// "C:/c.png" is found and left alone. Dependencies are handled first, which fixes the order of the
// report.
TEST(AliasedUrlFix, DependenciesThenEveryFileNameOfTheContent)
{
    const MVXFormatUpdater14547FixAliasedUrl updater(DataVersion(1, 1, 0, 14547), 0);
    const UpdateOutcome result
        = runUpdater(updater,
                     oldPackage("  <dependencies><dependency><filename v=\"lib:/a.mvx\"/></dependency></dependencies>\n"
                                "  <content><resource><filename v=\"tex:/b.png\"/></resource>"
                                "<group><content><resource><source><filename v=\"C:/c.png\"/></source></resource>"
                                "</content></group></content>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "filename"), (QStringList {"lib://a.mvx", "tex://b.png", "C:/c.png"}));
    EXPECT_EQ(reportLines(result.report),
              (QStringList {"2 Fix: lib:/a.mvx to lib://a.mvx", "2 Fix: tex:/b.png to tex://b.png"}));

    // With nothing to fix the bytes come back exactly, layout included, so no rewrite took place.
    const QByteArray clean = oldContentPackage("<resource><filename v=\"tex://b.png\"/></resource>");
    EXPECT_EQ(runUpdater(updater, clean).text, clean);
}

TEST(LibraryMaterialUrls, ExactFileRulesAndPrefixInstanceRules)
{
    MVXFormatUpdater15284ChangeUrls updater(DataVersion(1, 1, 0, 15284), 0);
    EXPECT_TRUE(updater.rules().dependencyFiles.isEmpty());
    EXPECT_TRUE(updater.rules().instancePaths.isEmpty());
    updater.setRules({{{"mvx://materials/pbr/old_wood.mvx", "mvx://materials/pbr/wood.mvx", Replacement::Exact}},
                      {{"pkg://old_wood?", "pkg://wood?", Replacement::Prefix}}});
    const UpdateOutcome result = runUpdater(
        updater,
        oldPackage("  <dependencies><dependency><filename v=\"mvx://materials/pbr/old_wood.mvx\"/></dependency>"
                   "<dependency><filename v=\"mvx://materials/pbr/old_wood.mvx.bak\"/></dependency></dependencies>\n"
                   "  <content><graph><compNodes>"
                   + libraryInstance("pkg://old_wood?dependency=123") + libraryInstance("pkg://old_wood")
                   + libraryInstance("pkg://old_woods?x") + "</compNodes></graph></content>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "filename"),
              (QStringList {"mvx://materials/pbr/wood.mvx", "mvx://materials/pbr/old_wood.mvx.bak"}));
    EXPECT_EQ(valuesOf(result.text, "value"),
              (QStringList {"pkg://wood?dependency=123", "pkg://old_wood", "pkg://old_woods?x"}));
    // These replacements are made without a report entry, unlike the fixes of aliased URLs.
    EXPECT_TRUE(result.report->children().isEmpty());
}

// --- 1.1.0.17091 and 1.1.0.17134 ------------------------------------------------

TEST(ResourceTypes, NumbersBecomeNamesOnlyForResourcesInTheContent)
{
    // 0 becomes an empty text, 2 becomes "svg" and 4 becomes "scene", while 1 and a type without a
    // value stay. The types directly under the package and the graph do not belong to a resource,
    // so their 3 stays too. The reported count is of converted type elements: the resource with
    // two of them adds two, giving 3 in all.
    const MVXFormatUpdater17091ChangeResourcesType updater(DataVersion(1, 1, 0, 17091), 0);
    const UpdateOutcome result = runUpdater(
        updater,
        oldPackage("  <type v=\"3\"/>\n  <content><resource><type v=\"0\"/></resource><resource><type v=\"1\"/>"
                   "</resource><group><content><resource><type v=\"2\"/><type v=\"4\"/></resource></content>"
                   "</group><graph><type v=\"3\"/></graph><resource><type/></resource></content>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "type"), (QStringList {"3", "", "1", "svg", "scene", "3", ""}));
    // Type 0 keeps its v attribute with an empty value; valuesOf alone would not tell this from a
    // missing attribute.
    EXPECT_TRUE(result.text.contains("<type v=\"\"/>"));
    EXPECT_EQ(reportLines(result.report), QStringList {"0 3 resources updated"});
}

TEST(InternalUrls, HostFormsLoseTheirHostInnermostFirst)
{
    const MVXFormatUpdater17134fixpkgurls updater(DataVersion(1, 1, 0, 17134), 0);
    const UpdateOutcome result
        = runUpdater(updater,
                     "<package v=\"pkg://root\"><a v=\"pkg://outer\"><b v=\"pkg://graph_1?dependency=5\"/></a>"
                     "<c v=\"pkg:///graph_1\"/><d v=\"PKG://graph_1\"/><e v=\"mvx://pkg://a\"/></package>");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "package"), QStringList {"pkg://root"});
    EXPECT_EQ(valuesOf(result.text, "b"), QStringList {"pkg:///graph_1?dependency=5"});
    EXPECT_EQ(valuesOf(result.text, "d"), QStringList {"PKG://graph_1"});
    EXPECT_EQ(reportLines(result.report),
              (QStringList {"0 pkg:///graph_1?dependency=5 updated", "0 pkg:///outer updated", "0 2 urls updated"}));
}

// --- 1.1.0.20104 ------------------------------------------------------------------

namespace {

/// A buffer that cannot be opened for reading and writing.
class ReadOnlyDevice : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // ReadWrite contains the WriteOnly bit, so this test refuses both modes and lets pure reading
    // through.
    bool open(OpenMode mode) override { return (mode & WriteOnly) ? false : QBuffer::open(mode); }
};

} // namespace

// The control character 0x1F is not allowed in XML 1.0, so the replacement has to work on the raw
// bytes before anything parses them. It covers attributes and element text alike and leaves the
// layout alone.
TEST(FontDataSeparator, EveryUnitSeparatorByteBecomesABar)
{
    const MVXFormatUpdater20104 updater(DataVersion(1, 1, 0, 20104), 0);
    // The literal is split because a hex escape takes every hex digit that follows: "\x1fb" would
    // be read as one number and swallow the b.
    const QByteArray text("<package><fontdata v=\"a\x1f"
                          "b\"/><x>\x1f</x></package>");
    const UpdateOutcome result = runUpdater(updater, text);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, QByteArray("<package><fontdata v=\"a|b\"/><x>|</x></package>"));
    EXPECT_TRUE(result.progress.empty());
    EXPECT_TRUE(result.report->children().isEmpty());
    UpdaterDocument document;
    EXPECT_TRUE(document.setContent(result.text));

    // Empty content and a null device are both failures, not updates with nothing to do.
    EXPECT_FALSE(runUpdater(updater, QByteArray()).ok);
    EXPECT_FALSE(updater.update(nullptr, {}, nullptr));
}

// The device is open for reading only and holds a separator, so the updater has to reopen it for
// writing. When that is refused it returns false, the bytes are untouched and the device is open
// again.
TEST(FontDataSeparator, ADeviceThatCannotBeReopenedFails)
{
    const MVXFormatUpdater20104 updater(DataVersion(1, 1, 0, 20104), 0);
    QByteArray data("<p v=\"a\x1f"
                    "b\"/>");
    ReadOnlyDevice device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_FALSE(updater.update(&device, {}, nullptr));
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(data,
              QByteArray("<p v=\"a\x1f"
                         "b\"/>"));
}

TEST(FontDataSeparator, TextWithoutSeparatorsKeepsTheDocumentOfTheUpdatersBefore)
{
    // The updaters before and after share one parsed document as long as
    // the bytes stay: this one leaves them when it has nothing to replace.
    QByteArray data = oldContentPackage("<graph/>");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    const UpdaterDocument* first = nullptr;
    const UpdaterDocument* second = nullptr;
    // Builds a step that stores the address of its document in the caller's variable. It returns
    // false so that recording does not itself cause a change.
    auto record = [](const UpdaterDocument** seen) {
        return [seen](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
            *seen = &document;
            return false;
        };
    };
    ASSERT_TRUE(UpdaterTools::runDomUpdate(&buffer, {}, nullptr, {}, record(&first)));
    ASSERT_TRUE(buffer.seek(0));
    const MVXFormatUpdater20104 updater(DataVersion(1, 1, 0, 20104), 0);
    ASSERT_TRUE(updater.update(&buffer, {}, nullptr));
    EXPECT_TRUE(buffer.isOpen());
    // The updater has to leave the position at the start, because the next update follows without
    // a seek.
    EXPECT_EQ(buffer.pos(), 0);
    ASSERT_TRUE(UpdaterTools::runDomUpdate(&buffer, {}, nullptr, {}, record(&second)));
    // Equal addresses show that the document was kept. A needless write of the same bytes could
    // have cost a second parse.
    EXPECT_EQ(second, first);
    EXPECT_EQ(data, oldContentPackage("<graph/>"));
}
