/*
 * Writes data trees as XML, reads them back and checks both directions against exact text. The
 * helpers fill a tree, write it to bytes and read a document into a root, handing back the
 * reader's code, message and position. Expected documents are spelled out in full, so a change of
 * member order, number format or escaping shows up here. The writer has two targets, a device and
 * a string, and several tests run both to hold them to the same output and the same refusals. The
 * two-thread test depends on a family of generated classes whose names must not be written
 * anywhere else beforehand.
 */
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <QBuffer>
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/ProgressCB.h"
#include "data/DataFactory.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "tests/module/NumericLocale.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

// Supplies the objects of the shapes list. A reader without this factory skips a square element
// and leaves the list empty.
class ShapeFactory : public DataFactory
{
public:
    // Null means the name is unknown here. A new object passes to the caller; nothing in the
    // factory keeps track of it.
    BaseObject* create(const BaseObject*, QStringView name) const override
    {
        return name == u"square" ? new Square : nullptr;
    }
};

XmlDataReader::Factories shapeFactories()
{
    return {QSharedPointer<DataFactory>(new ShapeFactory)};
}

// Writes through the device path, as the target is a byte array. A failed write is recorded by
// EXPECT, so the test goes on with whatever bytes were produced.
QByteArray write(const BaseObject& root, XmlDataWriter** configure = nullptr)
{
    QByteArray bytes;
    XmlDataWriter writer(&bytes);
    if (configure)
        *configure = &writer;
    EXPECT_TRUE(writer.writeDocument(&root));
    return bytes;
}

// Copies of what the reader reports, needed because the reader itself ends with the helper's call.
// Code 0 means success.
struct ReadResult
{
    int code = 0;
    QString error;
    qint64 line = 0;
    qint64 column = 0;
};

// Reads into a root the caller owns. After an error the root keeps what was read up to then, which
// the failed-entry test relies on.
ReadResult read(const QString& document, TestRoot& root, const XmlDataReader::Factories& factories = {})
{
    XmlDataReader reader(document, factories);
    ReadResult result;
    result.code = reader.read(&root);
    result.error = reader.errorString();
    result.line = reader.lineNumber();
    result.column = reader.columnNumber();
    return result;
}

/// A test root with every attribute kind set and every container filled.
void fillEverything(TestRoot& root)
{
    root.flag.setValueNoHistory(true);
    root.ratio.setValueNoHistory(0.1f);
    // Above 2147483647, the largest signed 32-bit value, so a detour through int would show.
    root.count.setValueNoHistory(4000000000u);
    // Holds markup characters, quotes and a two-byte UTF-8 letter, so escaping and encoding are
    // both needed to write it.
    root.label.setValueNoHistory("a < b & \"c\" \xc3\xa9");
    root.i1.setValueNoHistory(Vec<int, 1>(-7));
    root.i2.setValueNoHistory(Vec<int, 2>(-3, 4));
    root.i3.setValueNoHistory(Vec<int, 3>(1, 2, 3));
    // The smallest int is written as a subtraction because 2147483648 on its own does not fit an
    // int.
    root.i4.setValueNoHistory(Vec<int, 4>(2147483647, -2147483647 - 1, 0, 9));
    root.f1.setValueNoHistory(Vec<float, 1>(FLT_MAX));
    root.f2.setValueNoHistory(Vec<float, 2>(0.5f, -1e-20f));
    root.f3.setValueNoHistory(Vec<float, 3>(1.f, 0.5f, 2.f));
    root.f4.setValueNoHistory(Vec<float, 4>(0.1f, 0.2f, 0.3f, 1.f));
    // This member and the ones down to both are missing from the default document and appear once
    // set, even where the value is false or 0.
    root.off.setValueNoHistory(true);
    root.on.setValueNoHistory(false);
    root.zero.setValueNoHistory(12);
    root.one.setValueNoHistory(0);
    root.max.setValueNoHistory(5);
    root.url.setValueNoHistory("pkg:///graph?dependency=3");
    root.filename.setValueNoHistory("/tmp/image.png");
    root.both.setValueNoHistory("x");
    root.sub.a.setValueNoHistory(0);
    root.sub.b.setValueNoHistory("nested");
    // The first item gets a name and the second does not, so the expected document shows an item
    // with and without that element. The objects made here with new pass to the tree.
    auto* first = new Item(1);
    first->name.setValueNoHistory("first");
    root.items.pushBackNoHistory(first);
    root.items.pushBackNoHistory(new Item(2));
    root.extras.pushBackNoHistory(new Item(3));
    auto* other = new Other;
    other->weight.setValueNoHistory(-0.25f);
    root.choice.setNoHistory(other);
    root.slot.setNoHistory(new Item(4));
    auto* square = new Square;
    square->size.setValueNoHistory(3.5f);
    root.shapes.pushBackNoHistory(square);
}

/// Classes written only by the two-thread test below, so that their name
/// records are first used there, by both threads at once: one class per
/// number, each with a record of its own.
// A long name: the copy a reader would make of it on first use takes long
// enough for the other thread to be at the same step.
#define PTV_FRESH_8 "freshElm"
#define PTV_FRESH_64 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8 PTV_FRESH_8
#define PTV_FRESH_512                                                                                             \
    PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64 PTV_FRESH_64
// Adjacent string literals join into one: 8 characters times 8, times 8, times 4 makes a name of
// 2048.
#define PTV_FRESH_NAME PTV_FRESH_512 PTV_FRESH_512 PTV_FRESH_512 PTV_FRESH_512

// K is not used in the body; it makes each instantiation a class of its own. The element text is
// the same for all of them, so one expected document serves the whole family, and without children
// it is a single empty element.
template <int K>
class FreshElement : public ContainerStruct
{
public:
    FreshElement() { adoptMembers(); }
    PTV_DATA_XML_NAME(PTV_FRESH_NAME, false)
    void forEachChild(const ChildFunction&) const override {}
};

// A record can be used for the first time just once in a process, so this is the number of tries
// the test gets at the two threads meeting there.
constexpr int kFreshElements = 1000;

// Builds and writes an element that belongs to the calling thread alone. A failure comes back as
// an empty array, which then differs from the expected document when the main thread compares.
template <int K>
QByteArray writeFresh()
{
    const FreshElement<K> element;
    QByteArray bytes;
    XmlDataWriter writer(&bytes);
    return writer.writeDocument(&element) ? bytes : QByteArray();
}

// Turns the numbers into a table of function pointers, since a loop at run time cannot vary a
// template argument.
template <int... K>
std::vector<QByteArray (*)()> freshWriters(std::integer_sequence<int, K...>)
{
    return {&writeFresh<K>...};
}

/// Both threads wait here, spinning, and leave together.
class SpinBarrier
{
public:
    explicit SpinBarrier(int threads)
        : m_threads(threads)
    {
    }
    // Can be used again for round after round. With two threads, the first to come counts 0 + 1 =
    // 1 and waits; the second counts 1 + 1 = 2, clears the count, raises the round and leaves at
    // once, which frees the first.
    void arriveAndWait()
    {
        // The round is read before the arrival is counted. Read afterwards, it could already be
        // the raised number, and this thread would wait for a change that does not come.
        const int round = m_round.load(std::memory_order_acquire);
        if (m_waiting.fetch_add(1, std::memory_order_acq_rel) + 1 == m_threads) {
            // The count is cleared before the round is raised. The other way round, a freed thread
            // could arrive for the next round and have its arrival wiped out, leaving both
            // waiting. Relaxed order is enough because the release in the next step publishes this
            // store.
            m_waiting.store(0, std::memory_order_relaxed);
            m_round.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        // Waits for the round to change and not for the count to reach zero, since the count may
        // already belong to the next round. The yield lets the other thread run where both share a
        // core.
        while (m_round.load(std::memory_order_acquire) == round)
            std::this_thread::yield();
    }

private:
    const int m_threads;
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_round{0};
};

// The elements an untouched root gives, in member order and with the closing newline. The other
// members, such as sub, extras and shapes, leave no element at all, while the empty items and slot
// do.
const char* const defaultDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testRoot><flag v=\"0\"/><ratio v=\"0\"/><count v=\"0\"/>"
    "<label v=\"\"/><i1 v=\"0\"/><i2 v=\"0 0\"/><i3 v=\"0 0 0\"/><i4 v=\"0 0 0 0\"/><f1 v=\"0\"/>"
    "<f2 v=\"0 0\"/><f3 v=\"0 0 0\"/><f4 v=\"0 0 0 0\"/><items/><slot/></testRoot>\n";

} // namespace

TEST(XmlDataWriter, DefaultTreeWritesRequiredMembersOnly)
{
    TestRoot root;
    EXPECT_EQ(write(root), QByteArray(defaultDocument));
}

TEST(XmlDataWriter, WritesEveryKindInTheOneLineForm)
{
    TestRoot root;
    fillEverything(root);
    QByteArray bytes;
    XmlDataWriter writer(&bytes);
    // Two converters under one number run in the order they were added, the second on the first
    // one's result: "/tmp/image.png" becomes "/tmp/image.png|one|two". The expected text shows
    // this for filename and both, and shows url and label untouched.
    writer.addValueConverter(1, [](const QString& text) { return text + "|one"; });
    writer.addValueConverter(1, [](const QString& text) { return text + "|two"; });
    ASSERT_TRUE(writer.writeDocument(&root));
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testRoot><flag v=\"1\"/><ratio v=\"0.100000001\"/>"
        "<count v=\"4000000000\"/><label v=\"a &lt; b &amp; &quot;c&quot; \xc3\xa9\"/><i1 v=\"-7\"/>"
        "<i2 v=\"-3 4\"/><i3 v=\"1 2 3\"/><i4 v=\"2147483647 -2147483648 0 9\"/><f1 v=\"3.402823466e+38\"/>"
        "<f2 v=\"0.5 -9.99999968e-21\"/><f3 v=\"1 0.5 2\"/><f4 v=\"0.100000001 0.200000003 0.300000012 1\"/>"
        "<off v=\"1\"/><on v=\"0\"/><zero v=\"12\"/><one v=\"0\"/><max v=\"5\"/>"
        "<url v=\"pkg:///graph?dependency=3\"/><filename v=\"/tmp/image.png|one|two\"/><both v=\"x|one|two\"/>"
        "<sub><a v=\"0\"/><b v=\"nested\"/></sub><items><item><uid v=\"1\"/><name v=\"first\"/></item>"
        "<item><uid v=\"2\"/></item></items><extras><item><uid v=\"3\"/></item></extras>"
        "<choice><other><weight v=\"-0.25\"/></other></choice><slot><item><uid v=\"4\"/></item></slot>"
        "<shapes><square><size v=\"3.5\"/></square></shapes></testRoot>\n";
    EXPECT_EQ(bytes, expected);
}

TEST(XmlDataWriter, StringTargetHasNoEncodingAndNaNIsWritten)
{
    TestRoot root;
    root.ratio.setValueNoHistory(std::numeric_limits<float>::quiet_NaN());
    QString text;
    XmlDataWriter writer(&text);
    ASSERT_TRUE(writer.writeDocument(&root));
    // A QString holds characters and not bytes, so its declaration names no encoding.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?><testRoot>"));
    EXPECT_TRUE(text.contains("<ratio v=\"nan\"/>"));
}

// Every float is written by the one number writer: a negative zero is
// "-0" in a scalar and in each component of a vector alike, and reads back
// with its sign.
TEST(XmlDataWriter, NegativeZeroIsWrittenAlikeInScalarsAndVectors)
{
    TestRoot root;
    root.ratio.setValueNoHistory(-0.0f);
    root.f1.setValueNoHistory(Vec<float, 1>(-0.0f));
    root.f2.setValueNoHistory(Vec<float, 2>(-0.0f, 0.0f));
    root.f3.setValueNoHistory(Vec<float, 3>(1.f, -0.0f, -2.f));
    root.f4.setValueNoHistory(Vec<float, 4>(-0.0f, -0.0f, 0.5f, -0.0f));
    const QByteArray bytes = write(root);
    for (const char* text : {"<ratio v=\"-0\"/>", "<f1 v=\"-0\"/>", "<f2 v=\"-0 0\"/>", "<f3 v=\"1 -0 -2\"/>",
                             "<f4 v=\"-0 -0 0.5 -0\"/>"})
        EXPECT_TRUE(bytes.contains(text)) << text << " in " << bytes.constData();

    TestRoot back;
    ASSERT_EQ(read(QString::fromUtf8(bytes), back).code, 0);
    // The sign bit is checked because -0.0f == 0.0f holds; a plain comparison would pass with the
    // sign lost.
    EXPECT_TRUE(std::signbit(back.ratio.value()));
    EXPECT_TRUE(std::signbit(back.f1.value()[0]));
    EXPECT_TRUE(std::signbit(back.f2.value()[0]));
    EXPECT_FALSE(std::signbit(back.f2.value()[1]));
    EXPECT_TRUE(std::signbit(back.f3.value()[1]));
    for (int i : {0, 1, 3})
        EXPECT_TRUE(std::signbit(back.f4.value()[i])) << i;
    // The scalar and the vector component texts are the same for ordinary
    // values; they part only where the C format and Qt's differ (an exact
    // decimal tie, the largest float, a NaN with its sign bit set).
    for (const float value : {0.1f, -1.5e-7f, 3.0e21f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        TestRoot one;
        one.ratio.setValueNoHistory(value);
        one.f1.setValueNoHistory(Vec<float, 1>(value));
        EXPECT_EQ(one.ratio.toString(), one.f1.toString()) << value;
    }
}

// A scalar float is written in the C format "%.9g" whatever the process
// locale (a Qt program takes it from the environment): under a locale with a
// decimal comma too, and with the C format's rounding of an exact tie.
TEST(XmlDataWriter, ScalarFloatsAreWrittenInTheCFormatUnderEveryLocale)
{
    // 0.5322265625 is exactly 545/1024, so cutting it to nine digits is a true tie: the C format
    // goes to the even digit and gives 0.532226562. The text for FLT_MAX is rounded up slightly,
    // yet FLT_MAX is still the nearest float when it is read.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},
        {-0.0f, "-0"},
        {0.1f, "0.100000001"},
        {0.5322265625f, "0.532226562"},
        {1234567.f, "1234567"},
        {3.0e21f, "2.99999999e+21"},
        {-1.5e-7f, "-1.50000005e-07"},
        {FLT_MAX, "3.40282347e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const char* locale : numericLocales) {
        // Covers the writing and the reading of each case, so a decimal comma printed by one or
        // expected by the other would show.
        NumericLocale scope(locale);
        if (!scope.isActive()) {
            // A missing locale counts as a failure, so the check cannot drop out unnoticed; the
            // loop still tries the remaining ones.
            ADD_FAILURE() << "locale " << locale << " is not installed (scripts/install-deps.sh makes it)";
            continue;
        }
        for (const auto& c : cases) {
            TestRoot root;
            root.ratio.setValueNoHistory(c.value);
            EXPECT_EQ(root.ratio.toString(), c.text) << locale << ": " << c.value;
            const QByteArray bytes = write(root);
            TestRoot back;
            ASSERT_EQ(read(QString::fromUtf8(bytes), back).code, 0) << locale;
            // NaN is unequal to itself, so it needs a check of its own. The sign read back is not
            // examined.
            if (std::isnan(c.value)) {
                EXPECT_TRUE(std::isnan(back.ratio.value())) << locale;
            } else {
                EXPECT_EQ(back.ratio.value(), c.value) << locale << ": " << c.text;
            }
        }
    }
}

TEST(XmlDataWriter, FailuresReachTheCaller)
{
    // Answers -1, the error result of QIODevice, to each read and write.
    class FailingDevice : public QIODevice
    {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64) override { return -1; }
    };
    TestRoot root;
    FailingDevice device;
    // Opened first, so that the failure comes from writeData and not from a device that was never
    // open.
    device.open(QIODevice::WriteOnly);
    XmlDataWriter onDevice(&device);
    EXPECT_FALSE(onDevice.writeDocument(&root));
    EXPECT_FALSE(onDevice.errorString().isEmpty());

    QByteArray bytes;
    XmlDataWriter throwing(&bytes);
    // An exception from a converter must not leave writeDocument: it becomes a false result, with
    // the exception's text in the error string.
    throwing.addValueConverter(0, [](const QString&) -> QString { throw std::runtime_error("no converter"); });
    EXPECT_FALSE(throwing.writeDocument(&root));
    EXPECT_TRUE(throwing.errorString().contains("no converter"));
}

// A tree nested deeper than the reader takes is refused by the writer too,
// on both targets, with a reason, however deep it is: the file would not
// read back. A tree just within the limit writes and reads back.
TEST(XmlDataWriter, NestingDeeperThanTheReaderTakesIsRefused)
{
    // Each nest below the root stands two elements deeper (its list, then
    // itself): the innermost of 511 stands at depth 1022.
    struct Case
    {
        // The number of nests below the root, not the depth of elements, which is twice as large.
        int levels;
        bool written;
    };
    // One nest more than the accepted 511 puts the innermost at depth 1024, which is refused. The
    // last row, 200000 elements deep, would exhaust the stack of a writer that recursed to the
    // bottom before it refused.
    const Case cases[] = {{(XmlDataReader::MaximumDepth - 1) / 2, true},
                          {XmlDataReader::MaximumDepth / 2, false},
                          {100'000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        Nest root;
        // Following the innermost nest keeps the building a loop, whatever the number of levels.
        Nest* innermost = &root;
        for (int i = 0; i < c.levels; ++i) {
            auto* next = new Nest();
            innermost->nests.pushBackNoHistory(next);
            innermost = next;
        }
        QByteArray bytes;
        XmlDataWriter onDevice(&bytes);
        QString text;
        XmlDataWriter onString(&text);
        EXPECT_EQ(onDevice.writeDocument(&root), c.written);
        EXPECT_EQ(onString.writeDocument(&root), c.written);
        if (!c.written) {
            EXPECT_TRUE(onDevice.errorString().contains(QLatin1String("nested too deeply")));
            EXPECT_TRUE(onString.errorString().contains(QLatin1String("nested too deeply")));
            continue;
        }
        Nest copy;
        // The reader gets the string target's text while the rewritten copy is compared with the
        // device target's bytes, so one comparison ties both targets to the reader.
        XmlDataReader reader(text, {});
        ASSERT_EQ(reader.read(&copy), 0) << reader.errorString().toStdString();
        QByteArray again;
        XmlDataWriter rewriter(&again);
        ASSERT_TRUE(rewriter.writeDocument(&copy));
        EXPECT_EQ(again, bytes);
    }
}

// Documents written to a device take the writer's own UTF-8 path; documents
// written to a string go through the stream writer element by element. Both
// give the same text for every kind of value, and refuse the same values.
TEST(XmlDataWriter, DeviceBodyMatchesTheStreamWriter)
{
    struct Case
    {
        const char* label;
        std::string value;
    };
    // The row with the zero byte gives its length, 3, because a string made from a bare literal
    // would stop at that byte and hold only "a".
    const Case cases[] = {
        {"plain", "opacitymult"},
        {"empty", ""},
        {"markup", "a<b>c&d\"e'f"},
        {"kept white space", "tab\tline\nreturn\r end"},
        {"two-byte UTF-8", "caf\xc3\xa9"},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80 & <"},
        {"invalid UTF-8", "bad \xff\xfe byte \xc3"},
        {"control character", std::string("a\x01b")},
        {"NUL", std::string("a\0b", 3)},
        {"U+FFFE", "x\xef\xbf\xbe"},
        {"U+FFFD", "x\xef\xbf\xbd"},
        {"long", std::string(300000, 'z').append("&")},
    };
    // Appends a character outside ASCII, a tab and a "<", so the result needs encoding and
    // escaping even where the value did not. Escaping before the conversion would let the "<"
    // through as markup.
    const auto converted = [](const QString& text) { return text + QChar(0x2603) + "\t<"; };
    for (const Case& c : cases) {
        for (const bool withConverter : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (withConverter ? ", converted" : ""));
            TestRoot root;
            fillEverything(root);
            // The same value goes to a member without conversion, to one that converter 1 applies
            // to, and to one inside a nested struct.
            root.label.setValueNoHistory(c.value);
            root.filename.setValueNoHistory(c.value);
            root.sub.b.setValueNoHistory(c.value);

            QByteArray bytes;
            XmlDataWriter onDevice(&bytes);
            QString text;
            XmlDataWriter onString(&text);
            if (withConverter) {
                onDevice.addValueConverter(1, converted);
                onString.addValueConverter(1, converted);
            }
            const bool deviceWritten = onDevice.writeDocument(&root);
            const bool stringWritten = onString.writeDocument(&root);
            EXPECT_EQ(deviceWritten, stringWritten);
            // The expectation above has already compared the two results; after a refusal there is
            // no complete text to compare.
            if (!deviceWritten || !stringWritten)
                continue;
            const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>");
            ASSERT_TRUE(text.startsWith(declaration));
            // The declarations differ by design, as the device's names its encoding. The string's
            // is cut off and the device's put in its place, so what remains to compare is the
            // body.
            const QByteArray expected =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.mid(declaration.size()).toUtf8();
            EXPECT_EQ(bytes, expected);
        }
    }
}

// Bytes that are not UTF-8 have no text to write: turning them into U+FFFD
// would save another value than the one held. The writer refuses them as it
// refuses characters XML cannot hold, on both targets, and names the member.
TEST(XmlDataWriter, RefusesBytesThatAreNotUtf8)
{
    struct Case
    {
        const char* label;
        std::string value;
    };
    // ED A0 80 would decode to the surrogate U+D800, C0 AF and E0 80 AF to a slash in more bytes
    // than it needs, and F4 90 80 80 to U+110000, one past the last code point. In the first row
    // E9 opens a three-byte sequence, but a full stop follows.
    const Case refused[] = {
        {"Latin-1 name", "caf\xe9.png"},
        {"encoded lone surrogate", "a\xed\xa0\x80z"},
        {"sequence cut at the end", "tex\xe2\x82"},
        {"sequence cut in the middle", "a\xe2\x82z"},
        {"overlong slash", "dir\xc0\xafname"},
        {"overlong three-byte slash", "dir\xe0\x80\xafname"},
        {"beyond U+10FFFF", "x\xf4\x90\x80\x80"},
        {"lone continuation byte", "\x80"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        // Decides which member gets the bytes: filename passes through converter 1, label does
        // not. Both ways of writing a value have to refuse.
        for (const bool converted : {false, true}) {
            TestRoot root;
            if (converted)
                root.filename.setValueNoHistory(c.value);
            else
                root.label.setValueNoHistory(c.value);
            QByteArray bytes;
            XmlDataWriter onDevice(&bytes);
            QString text;
            XmlDataWriter onString(&text);
            // The converter returns its text unchanged, but its presence sends the value through a
            // QString. The bytes have to be checked before that, since decoding would turn the bad
            // ones into U+FFFD and the converter would see valid text.
            for (XmlDataWriter* writer : {&onDevice, &onString})
                writer->addValueConverter(1, [](const QString& value) { return value; });
            EXPECT_FALSE(onDevice.writeDocument(&root));
            EXPECT_FALSE(onString.writeDocument(&root));
            const QString member = converted ? QStringLiteral("\"filename\"") : QStringLiteral("\"label\"");
            EXPECT_TRUE(onDevice.errorString().contains(member)) << onDevice.errorString().toStdString();
            EXPECT_TRUE(onString.errorString().contains(member)) << onString.errorString().toStdString();
            // Output from before the refusal may remain in the array, but it must not hold the
            // UTF-8 form of U+FFFD.
            EXPECT_FALSE(bytes.contains("\xef\xbf\xbd"));
        }
    }

    // A converter that answers a lone surrogate is refused the same way.
    TestRoot root;
    // The stored value is valid here, so the refusal can come only from checking what the
    // converter returned.
    root.filename.setValueNoHistory("fine");
    QByteArray bytes;
    XmlDataWriter writer(&bytes);
    writer.addValueConverter(1, [](const QString& value) { return value + QChar(0xD800); });
    EXPECT_FALSE(writer.writeDocument(&root));
    EXPECT_TRUE(writer.errorString().contains("\"filename\""));

    // Valid text, the replacement character itself included, is written and
    // reads back unchanged.
    for (const std::string& value : {std::string("caf\xc3\xa9"), std::string("x\xef\xbf\xbd"),
                                     std::string("\xf4\x8f\xbf\xbf max"), std::string("\xf0\x9f\x98\x80")}) {
        // F4 8F BF BF is U+10FFFF, the last code point, and has to pass; the next sequence up, F4
        // 90 80 80, is among the refused ones above.
        TestRoot written;
        written.label.setValueNoHistory(value);
        TestRoot back;
        ASSERT_EQ(read(QString::fromUtf8(write(written)), back).code, 0);
        EXPECT_EQ(back.label.value(), value);
    }
}

// Two threads write trees of their own, of classes whose element names
// nobody wrote before: each class is written by both threads at once. The
// shared name records may only be read (a reader that made the record's
// text its own on first use would free, on one thread, what the other has
// just made and is reading: the thread sanitizer build sees it).
TEST(XmlDataWriter, TwoThreadsWriteTreesOfTheirOwn)
{
    // Building the table takes addresses and calls none of the functions, so the main thread does
    // not use the name records before the two threads do.
    const std::vector<QByteArray (*)()> writers = freshWriters(std::make_integer_sequence<int, kFreshElements>());
    constexpr int kThreads = 2;
    SpinBarrier together(kThreads);
    // One vector for each thread, so the results need no lock; the main thread reads them after
    // the joins.
    std::vector<QByteArray> written[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (QByteArray (*write)() : writers) {
                // Meeting before each class, and not just once at the start, keeps the threads
                // from drifting apart over the thousand writes.
                together.arriveAndWait();
                written[t].push_back(write());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Built from the macro and not from a class's record, so a damaged record cannot also damage
    // the text it is compared with.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" PTV_FRESH_NAME "/>\n";
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(written[t].size(), writers.size());
        for (const QByteArray& bytes : written[t])
            EXPECT_EQ(bytes, expected);
    }
}

TEST(XmlDataReader, RoundTripIsByteIdentical)
{
    TestRoot original;
    fillEverything(original);
    const QByteArray first = write(original);
    TestRoot copy;
    // The factories are needed here: without them the square would be skipped and the second
    // writing would be shorter than the first.
    const ReadResult result = read(QString::fromUtf8(first), copy, shapeFactories());
    ASSERT_EQ(result.code, 0) << result.error.toStdString();
    EXPECT_EQ(write(copy), first);
    // Equal bytes do not show a fault that writer and reader share, so some values and a parent
    // link are checked directly.
    EXPECT_EQ(copy.label.value(), original.label.value());
    EXPECT_EQ(copy.items.itemAt(0)->parent(), &copy.items);
    EXPECT_EQ(static_cast<Square*>(copy.shapes.at(0))->size.value(), 3.5f);

    TestRoot empty;
    TestRoot emptyCopy;
    ASSERT_EQ(read(QString::fromUtf8(write(empty)), emptyCopy).code, 0);
    EXPECT_EQ(write(emptyCopy), write(empty));
}

TEST(XmlDataReader, AcceptsMembersInAnyOrderAndSkipsUnknownElements)
{
    TestRoot root;
    // The unknown elements wrap children with familiar names. Skipping has to consume the whole
    // subtree, or the item with uid 5 would end up in the list. The members also come out of
    // order, with line breaks between some of them and an extra attribute on count.
    const QString document =
        "<?xml version=\"1.0\"?>\n<testRoot>\n  <items><unknown><item><uid v=\"5\"/></item></unknown>"
        "<item><uid v=\"6\"/></item></items>\n  <count v=\"3\" extra=\"ignored\"/><flag v=\"1\"/>"
        "<ratio v=\"2\"/><label v=\"\"/><i1 v=\"1\"/><i2 v=\"1 2\"/><i3 v=\"1 2 3\"/><i4 v=\"1 2 3 4\"/>"
        "<f1 v=\"1\"/><f2 v=\"1 2\"/><f3 v=\"1 2 3\"/><f4 v=\"1 2 3 4\"/><mystery><deep/></mystery>"
        "<count v=\"99\"/><slot><nothing><uid v=\"1\"/></nothing></slot><choice><item><uid v=\"8\"/></item></choice>"
        "<shapes><square><size v=\"1\"/></square></shapes></testRoot>";
    const ReadResult result = read(document, root);
    ASSERT_EQ(result.code, 0) << result.error.toStdString();
    EXPECT_EQ(root.count.value(), 3u); // a second element of one member is skipped
    ASSERT_EQ(root.items.size(), 1u);
    EXPECT_EQ(root.items.itemAt(0)->uid.value(), 6u);
    // An element of no known class leaves the slot empty and is not an error.
    EXPECT_EQ(root.slot.child(), nullptr);
    EXPECT_EQ(root.choice.childAs<Item>()->uid.value(), 8u);
    EXPECT_TRUE(root.shapes.empty()); // no factory knows "square" here
    EXPECT_EQ(root.f4.value(), (Vec<float, 4>(1.f, 2.f, 3.f, 4.f)));
}

TEST(XmlDataReader, ErrorCodesAndTexts)
{
    // Holds the required members except slot. That one gap makes the "missing member" case fail,
    // and it is noticed only at the end tag of testRoot.
    const QString members = "<flag v=\"1\"/><ratio v=\"2\"/><count v=\"3\"/><label v=\"\"/><i1 v=\"1\"/>"
                            "<i2 v=\"1 2\"/><i3 v=\"1 2 3\"/><i4 v=\"1 2 3 4\"/><f1 v=\"1\"/><f2 v=\"1 2\"/>"
                            "<f3 v=\"1 2 3\"/><f4 v=\"1 2 3 4\"/><items/>";
    struct Case
    {
        const char* name;
        QString document;
        int code;
        QString text;
    };
    const Case cases[] = {
        {"bad root", "<other/>", XmlDataReader::BadRoot, "Reading Xml Error: Bad root"},
        {"missing member", "<testRoot>\n" + members + "\n</testRoot>", XmlDataReader::MissingMember,
         "Reading Xml Error: invalid member testRoot (line=3, column=11)"},
        {"missing value", "<testRoot><flag/></testRoot>", XmlDataReader::MissingValue,
         "Reading Xml Error: Attribute 'v' not found (line=1, column=17)"},
        {"text in attribute", "<testRoot><flag v=\"1\">x</flag></testRoot>", XmlDataReader::NotWellFormed,
         "Reading Xml Error: Invalid End Element (line=1, column=24)"},
        {"two union elements", "<testRoot>" + members + "<slot><item><uid v=\"1\"/></item><other/></slot></testRoot>",
         XmlDataReader::NotWellFormed, ""},
        {"bad value", "<testRoot><count v=\"abc\"/></testRoot>", XmlDataReader::InvalidValue,
         "Reading Xml Error: Invalid value 'abc' for 'count' (line=1, column=26)"},
        {"not well-formed", "<testRoot><flag v=\"1\"></testRoot>", XmlDataReader::NotWellFormed, ""},
        {"no element", "<?xml version=\"1.0\"?>", XmlDataReader::PrematureEnd, ""},
    };
    for (const Case& c : cases) {
        TestRoot root;
        const ReadResult result = read(c.document, root);
        EXPECT_EQ(result.code, c.code) << c.name << ": " << result.error.toStdString();
        // An empty text means that the case fixes the code and leaves the wording open.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(result.error.toStdString(), c.text.toStdString()) << c.name;
        }
    }
}

TEST(XmlDataReader, FailedEntryIsDeletedAndEarlierOnesStay)
{
    TestRoot root;
    // The second entry fails on its uid and the third is not reached, so one item remains. After
    // an error a caller has a partly filled tree, not an untouched one.
    const QString document = "<testRoot><items><item><uid v=\"1\"/></item><item><uid v=\"x\"/></item>"
                             "<item><uid v=\"3\"/></item></items></testRoot>";
    EXPECT_EQ(read(document, root).code, XmlDataReader::InvalidValue);
    ASSERT_EQ(root.items.size(), 1u);
    EXPECT_EQ(root.items.itemAt(0)->uid.value(), 1u);
}

TEST(XmlDataReader, ReadingRecordsNothingAndCallsNoListener)
{
    TestRoot source;
    fillEverything(source);
    // A live root, so the silence checked below does not come from the tree being detached.
    TestRoot root(true);
    std::vector<Received> log;
    // The mask 0xff covers the low eight kind bits, and the one probe listens on the root, a list
    // and an attribute, each of which the reading changes.
    Probe probe(&log, "all", 5, 0xff);
    root.addListener(probe);
    root.items.addListener(probe);
    root.count.addListener(probe);
    EXPECT_EQ(read(QString::fromUtf8(write(source)), root, shapeFactories()).code, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(root.hasPendingMessage());
}

TEST(XmlDataReader, ReportsProgressOnLargeDevices)
{
    class Progress : public Ptv::Core::ProgressCB
    {
    public:
        void setProgress(float fraction) override { fractions.push_back(fraction); }
        std::vector<float> fractions;
    };
    TestRoot source;
    // An entry with a five-digit uid takes 29 bytes, which brings the document to about 1.7
    // million, past the 1048576 demanded below.
    for (unsigned i = 0; i < 60000; ++i)
        source.items.pushBackNoHistory(new Item(i));
    QByteArray bytes = write(source);
    ASSERT_GT(bytes.size(), 1 << 20);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmlDataReader reader(&buffer);
    TestRoot root;
    Progress progress;
    ASSERT_EQ(reader.read(&root, &progress), 0);
    // About twenty reports are expected, one for some five percent of the document. The range
    // leaves room for where the steps happen to fall.
    EXPECT_GE(progress.fractions.size(), 19u);
    EXPECT_LE(progress.fractions.size(), 22u);
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    EXPECT_LE(progress.fractions.back(), 1.0f);
    EXPECT_EQ(root.items.size(), 60000u);
}

namespace {

/// Counts the objects of a branch, and those of them that are initialised.
void xmlTestCountInitialised(const BaseObject* object, int& objects, int& initialised)
{
    ++objects;
    if (object->isInitialized())
        ++initialised;
    // The callback returns false to go on to the next child; the recursion covers the levels
    // below.
    object->forEachChild([&](BaseObject* child) {
        xmlTestCountInitialised(child, objects, initialised);
        return false;
    });
}

} // namespace

TEST(XmlDataReader, ReadingIntoAnInitialisedTreeInitialisesWhatItAdds)
{
    TestRoot source;
    fillEverything(source);
    const QString document = QString::fromUtf8(write(source));

    // Read into an initialised tree: every entry, union content and member
    // of theirs is initialised, as adopting them later would have made it.
    TestRoot initialisedRoot;
    // Has to come before the reading: the objects the reader adds take over the state of the tree
    // they join.
    initialisedRoot.propagateInitializationFinishedToChildren();
    ASSERT_EQ(read(document, initialisedRoot, shapeFactories()).code, 0);
    int objects = 0;
    int initialised = 0;
    xmlTestCountInitialised(&initialisedRoot, objects, initialised);
    // Guards the comparison that follows. Were the walk to stop near the root, the two counts
    // could agree without saying anything about what was read.
    EXPECT_GT(objects, 40);
    EXPECT_EQ(initialised, objects);
    EXPECT_TRUE(initialisedRoot.items.itemAt(1)->uid.isInitialized());
    EXPECT_TRUE(initialisedRoot.choice.child()->isInitialized());

    // Into a tree that is not: nothing read is marked.
    TestRoot plainRoot;
    ASSERT_EQ(read(document, plainRoot, shapeFactories()).code, 0);
    // The walk adds to the counters it is given, so they start again from zero for the second
    // tree.
    objects = 0;
    initialised = 0;
    xmlTestCountInitialised(&plainRoot, objects, initialised);
    EXPECT_GT(objects, 40);
    EXPECT_EQ(initialised, 0);
    // Adoption marks an entry's branch as before.
    plainRoot.propagateInitializationFinishedToChildren();
    auto* late = new Item(9);
    plainRoot.items.pushBackNoHistory(late);
    EXPECT_TRUE(late->uid.isInitialized());
}
