/*
 * Checks three independent helpers: a walk over an object tree with a callback that can end it,
 * the replacement of a device's whole content, and the search for a version in a tag of a text
 * read from a device. The walk tests collect the visited objects in a list and judge order and
 * completion from it. The search runs over a table of texts, then over one large text without the
 * tag.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "IoTestSupport.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Data::BaseObject;

namespace {

// Records each object before answering, so stopAt itself is the last entry of the list. With the
// default null stopAt no object matches and the walk runs to its end.
std::vector<BaseObject*> walk(BaseObject* start, UpdaterTools::Data::CallbackCallTime callTime,
                              BaseObject* stopAt = nullptr, bool* result = nullptr)
{
    std::vector<BaseObject*> visited;
    const bool completed = UpdaterTools::Data::recForAllChildren(
        start,
        [&](BaseObject* object) {
            visited.push_back(object);
            return object != stopAt;
        },
        callTime);
    if (result)
        *result = completed;
    return visited;
}

} // namespace

TEST(UpdaterToolsWalk, AfterChildrenVisitsEveryDescendantBeforeItsAncestor)
{
    auto package = IoTest::makeSamplePackage(QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.mvx"));
    bool completed = false;
    const auto visited = walk(package.get(), UpdaterTools::Data::AfterChildren, nullptr, &completed);
    EXPECT_TRUE(completed);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.back(), package.get());
    // Every object comes after all of its descendants: its parent comes later.
    for (std::size_t i = 0; i < visited.size(); ++i) {
        BaseObject* parent = visited[i]->parent();
        if (!parent)
            continue;
        const auto at = std::find(visited.begin(), visited.end(), parent);
        ASSERT_NE(at, visited.end());
        EXPECT_GT(std::size_t(at - visited.begin()), i);
    }
}

TEST(UpdaterToolsWalk, FalseOnALeafStopsTheWholeWalk)
{
    auto package = IoTest::makeSamplePackage({}, {});
    BaseObject* leaf = &package->identifier;
    // Starts as the opposite of the expected answer, so a result left unset would fail the test.
    bool completed = true;
    const auto visited = walk(package.get(), UpdaterTools::Data::AfterChildren, leaf, &completed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(visited.back(), leaf);
    // In this order the package would come last, so its absence shows that the false of a leaf
    // ends the walk at the levels above as well.
    EXPECT_EQ(std::count(visited.begin(), visited.end(), package.get()), 0);
}

TEST(UpdaterToolsWalk, BeforeChildrenFalseOnStartVisitsNothingElse)
{
    auto package = IoTest::makeSamplePackage({}, {});
    bool completed = true;
    const auto visited = walk(package.get(), UpdaterTools::Data::BeforeChildren, package.get(), &completed);
    EXPECT_FALSE(completed);
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited.front(), package.get());
}

TEST(UpdaterToolsWalk, BeforeChildrenIsPreOrderAndOtherCallTimesNeverCall)
{
    auto package = IoTest::makeSamplePackage({}, {});
    const auto pre = walk(package.get(), UpdaterTools::Data::BeforeChildren);
    const auto post = walk(package.get(), UpdaterTools::Data::AfterChildren);
    EXPECT_EQ(pre.front(), package.get());
    EXPECT_EQ(pre.size(), post.size());

    int calls = 0;
    // The value 2 is neither BeforeChildren nor AfterChildren. The callback would count and then
    // end the walk with false; as it is not called, the walk completes and answers true.
    EXPECT_TRUE(UpdaterTools::Data::recForAllChildren(
        package.get(), [&](BaseObject*) { return ++calls, false; }, UpdaterTools::Data::CallbackCallTime(2)));
    EXPECT_EQ(calls, 0);
}

TEST(UpdaterToolsReplace, ShorterContentLeavesExactlyItReadableFromStart)
{
    QByteArray data("a long original text");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // A position in the middle shows that the content is written from the start and not from where
    // the device stands. The old text has 20 bytes and the new one 5, so 15 would be left over
    // without truncation.
    buffer.seek(5);
    EXPECT_TRUE(UpdaterTools::replaceDeviceContent(&buffer, "short"));
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_EQ(buffer.openMode() & QIODevice::ReadWrite, QIODevice::ReadWrite);
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.readAll(), QByteArray("short"));
}

TEST(UpdaterToolsReplace, ClosedDeviceStaysClosedAndEmptyContentAnswersFalse)
{
    QByteArray data("text");
    QBuffer buffer(&data);
    // A closed device is opened for the replacement and closed again afterwards.
    EXPECT_TRUE(UpdaterTools::replaceDeviceContent(&buffer, "new"));
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_EQ(data, QByteArray("new"));

    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // Empty content does clear the device, yet the answer is false, so false does not mean that
    // the old text is still there.
    EXPECT_FALSE(UpdaterTools::replaceDeviceContent(&buffer, QByteArray()));
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_TRUE(data.isEmpty());
}

/// A device that takes at most four bytes of each write, as a full disk
/// would.
class ShortWriteDevice : public QIODevice
{
public:
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Of the 21 bytes offered below 4 are taken, and returning that count is how a QIODevice
        // reports a partial write.
        const qint64 taken = qMin<qint64>(size, 4);
        written.append(data, taken);
        return taken;
    }
};

TEST(UpdaterToolsReplace, ShortWriteToAnyDeviceAnswersFalse)
{
    ShortWriteDevice device;
    EXPECT_FALSE(UpdaterTools::replaceDeviceContent(&device, "a longer package text"));
    // One write of four bytes and no more: the rest is not tried again after a short write.
    EXPECT_EQ(device.written, QByteArray("a lo"));
}

struct SearchCase
{
    // Becomes part of the test name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    QByteArray text;
    bool found;
    DataVersion version;
};

class UpdaterToolsSearch : public testing::TestWithParam<SearchCase>
{
};

TEST_P(UpdaterToolsSearch, FindsTheFirstCompleteValue)
{
    const SearchCase& c = GetParam();
    QByteArray data = c.text;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Holds a value no case expects, so a failed search that touched its output would be seen.
    DataVersion version(9, 9, 9, 9);
    EXPECT_EQ(UpdaterTools::searchVersion(&buffer, "<formatVersion", version), c.found);
    EXPECT_EQ(version, c.found ? c.version : DataVersion(9, 9, 9, 9));
}

static const QByteArray padding(1000, ' ');

// A value needs four plain numbers in its quotes, so 1.1.0, letters, blanks and NUL bytes are
// refused; the explicit length 30 keeps that text from ending at its first NUL. A value whose
// closing quote is 400 characters away is passed over and a later tag still counts, here 4.3.2.1.
// The runs of 140, 145 and 148 blanks place a tag, a closing and an opening comment marker across
// offset 150; 148 blanks put the opening marker at offsets 148 to 151.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterToolsSearch,
    testing::Values(
        SearchCase{"AtStart", "<formatVersion v=\"1.1.0.202501\"/>", true, DataVersion(1, 1, 0, 202501)},
        SearchCase{"ThreeNumbers", "<formatVersion v=\"1.1.0\"/>", false, {}},
        SearchCase{"NoTag", "<package><identifier v=\"x\"/></package>" + padding, false, {}},
        SearchCase{"Empty", "", false, {}},
        SearchCase{"AcrossChunks", QByteArray(140, ' ') + "<formatVersion v=\"2.3.4.5\"/>", true,
                   DataVersion(2, 3, 4, 5)},
        SearchCase{"DeepInFile", padding + padding + "<formatVersion v=\"1.2.3.4\"/>", true, DataVersion(1, 2, 3, 4)},
        SearchCase{"ClosingQuoteTooFar", "<formatVersion v=\"1.1.0.1" + QByteArray(400, '0') + "\"/>", false, {}},
        SearchCase{"LaterOccurrenceAfterAValueTooFar",
                   "<formatVersion v=\"" + QByteArray(400, '1') + "\"/>" + padding + "<formatVersion v=\"4.3.2.1\"/>",
                   true, DataVersion(4, 3, 2, 1)},
        SearchCase{"NotNumbers", "<formatVersion v=\"a.b.c.d\"/>", false, {}},
        SearchCase{"NulBytesInNumber", QByteArray("<formatVersion v=\"1.1\0\0.0.3\"/>", 30), false, {}},
        SearchCase{"Blanks", "<formatVersion v=\" 1.1.0.3 \"/>", false, {}},
        // A tag inside a comment is not the file's, wherever the comment
        // starts and ends against the reading chunks.
        SearchCase{"InComment", "<!-- <formatVersion v=\"1.1.0.1\"/> --><formatVersion v=\"2.1.0.5\"/>", true,
                   DataVersion(2, 1, 0, 5)},
        SearchCase{"OnlyInComment", "<!-- <formatVersion v=\"1.1.0.1\"/> -->" + padding, false, {}},
        SearchCase{"CommentAcrossChunks",
                   "<!--" + padding + "<formatVersion v=\"1.1.0.1\"/>" + padding + "--><formatVersion v=\"3.0.0.7\"/>",
                   true, DataVersion(3, 0, 0, 7)},
        SearchCase{"OpeningMarkerOnTheChunkBorder",
                   QByteArray(148, ' ') + "<!--<formatVersion v=\"1.1.0.1\"/>-->" + padding + "<formatVersion v=\"3.1.0.2\"/>",
                   true, DataVersion(3, 1, 0, 2)},
        SearchCase{"ClosingMarkerOnTheChunkBorder",
                   "<!--" + QByteArray(145, ' ') + "--><formatVersion v=\"3.2.0.4\"/>", true, DataVersion(3, 2, 0, 4)},
        SearchCase{"AfterAClosedComment", "<!-- x --><formatVersion v=\"1.1.0.1\"/>", true, DataVersion(1, 1, 0, 1)}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(UpdaterToolsSearchLength, LinearOnLargeTextsWithoutTheTag)
{
    // 16 MiB without the tag: read once in small chunks.
    QByteArray data(16 * 1024 * 1024, 'x');
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    DataVersion version;
    // Without a tag the search has to end by itself at the end of the device and not before it.
    EXPECT_FALSE(UpdaterTools::searchVersion(&buffer, "<updaterVersion", version));
    EXPECT_TRUE(buffer.atEnd());
}
