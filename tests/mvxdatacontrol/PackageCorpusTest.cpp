// Reads every package file of the shared corpus through the whole reading
// pipeline and checks the report; then hostile files made on the spot.

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include "IoTestSupport.h"
#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::Msg;
using Ptv::MVXData::Content::Package;

namespace {

/// How the reading ends.
enum class Outcome {
    Reads,         ///< a package, written and read back to the same tree
    XmlError,      ///< "Xml read error :\n..." then "Failed to create package"
    NoVersion,     ///< "Failed to read version of URL ..."
    Invalid,       ///< "Invalid package"
    Feature,       ///< the feature refusal naming the first option
};

struct CorpusCase
{
    const char* file;
    Outcome outcome;
    const char* detail = ""; ///< text the first report line contains
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const CorpusCase& entry, std::ostream* out)
{
    *out << entry.file;
}

// Serves two tests: it supplies the parameters of the reading test and is the list that the corpus
// directory is checked against. The rows from 201 to 204 expect a package and an empty report,
// whatever their file names suggest.
const CorpusCase corpusCases[] = {
    {"001-minimal.mvx", Outcome::Reads},
    {"002-every-kind.mvx", Outcome::Feature, "'engine'"},
    {"003-members-in-any-order.mvx", Outcome::Reads},
    {"004-embedded-hello.mvx", Outcome::Reads},
    {"005-graphs-in-folder.mvx", Outcome::Reads},
    {"101-bad-root.mvx", Outcome::NoVersion},
    {"102-missing-fileuid.mvx", Outcome::XmlError, "invalid member"},
    {"103-number-with-letter.mvx", Outcome::XmlError, "Invalid value"},
    {"104-value-without-v.mvx", Outcome::XmlError, "Attribute 'v' not found"},
    {"105-boolean-word.mvx", Outcome::XmlError, "Invalid value"},
    {"106-two-values-in-union.mvx", Outcome::XmlError, "Invalid End Element"},
    {"107-truncated.mvx", Outcome::XmlError},
    {"108-not-xml.mvx", Outcome::NoVersion},
    {"109-funcdata-without-constant.mvx", Outcome::XmlError, "invalid member"},
    {"110-value-with-child.mvx", Outcome::XmlError},
    {"111-uid-out-of-range.mvx", Outcome::XmlError, "Invalid value"},
    {"201-embedded-length-mismatch.mvx", Outcome::Reads},
    {"202-embedded-absurd-length.mvx", Outcome::Reads},
    {"203-embedded-beyond-limit.mvx", Outcome::Reads},
    {"204-embedded-not-base64.mvx", Outcome::Reads},
    {"301-format-version-three-numbers.mvx", Outcome::NoVersion},
    {"302-format-version-overflow.mvx", Outcome::NoVersion},
    {"303-filter-unknown-in-folder.mvx", Outcome::Invalid},
    {"304-filter-without-output.mvx", Outcome::Invalid},
    {"305-binary-junk.mvx", Outcome::XmlError},
    {"306-wrong-root.mvx", Outcome::XmlError, "Reading Xml Error: Bad root"},
    {"307-truncated-in-graph.mvx", Outcome::XmlError, "Premature end of document"},
    {"308-feature-unsupported.mvx", Outcome::Feature, "'raytracing'"},
    {"309-version-with-nul-bytes.mvx", Outcome::NoVersion},
};

// GoogleTest builds the fixture anew for each table row, so no reader state passes from one file
// to the next.
class PackageCorpus : public testing::TestWithParam<CorpusCase>
{
protected:
    PackageReader reader;
    // The corpus is about reading; what updating does is tested elsewhere.
    IoTest::UpdatersSetAside updatersSetAside;
};

} // namespace

TEST_P(PackageCorpus, ReadsOrReportsAsExpected)
{
    const CorpusCase& entry = GetParam();
    const QString path = QDir(TestSupport::corpusDir()).filePath(QString::fromUtf8(entry.file));
    const QUrl url = QUrl::fromLocalFile(path);
    auto report = QSharedPointer<Msg>::create();
    // The reader hands over a raw pointer that the test must own. Null means no package came out,
    // and the reason is then in the report.
    std::unique_ptr<Package> package(reader.read(url, report, nullptr, {}, nullptr, nullptr, PackageReader::NoBackup));
    const QStringList texts = IoTest::childTexts(report);

    if (entry.outcome == Outcome::Reads) {
        ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
        // A successful read must leave no message at all, not even a warning.
        EXPECT_TRUE(texts.isEmpty());
        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.mvx");
        ASSERT_TRUE(writePackage(*package, copy, Ptv::Core::UrlAliases()));
        auto second = QSharedPointer<Msg>::create();
        std::unique_ptr<Package> back(reader.read(QUrl::fromLocalFile(copy), second));
        ASSERT_NE(back, nullptr) << second->toString(2).toStdString();
        // Both sides are trees that have been read, so this compares content and not the bytes of
        // the corpus file. Anything the writer drops or the second read alters shows up as a
        // difference.
        EXPECT_EQ(IoTest::serialise(*back), IoTest::serialise(*package));
        return;
    }

    EXPECT_EQ(package, nullptr);
    // Has to be fatal: the next check calls first(), which is not allowed on an empty list.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().contains(QString::fromUtf8(entry.detail))) << texts.first().toStdString();
    // A refused file reports errors only; a message of another type among them fails the test.
    for (const auto& child : report->children())
        EXPECT_EQ(child->type(), int(Msg::Error));
    switch (entry.outcome) {
    case Outcome::XmlError:
        // The count is asserted before the second line is accessed, so a shorter report fails
        // cleanly instead of reading out of range.
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("Xml read error :\n")));
        EXPECT_EQ(texts.at(1), QStringLiteral("Failed to create package"));
        break;
    case Outcome::NoVersion:
        // Comparing whole lists checks the number of lines together with the text, so a further
        // message would fail too.
        EXPECT_EQ(texts, QStringList{QStringLiteral("Failed to read version of URL \"%1\"").arg(url.toString())});
        break;
    case Outcome::Invalid:
        EXPECT_EQ(texts, QStringList{QStringLiteral("Invalid package")});
        break;
    case Outcome::Feature:
        ASSERT_EQ(texts.size(), 1);
        // The prefix ends with the opening quote and the option name comes from the detail check
        // above. For 002-every-kind.mvx the line must start with this prefix and contain 'engine'
        // in quotes.
        EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("Cannot open package: the feature '")));
        break;
    // Cannot be reached, as this outcome returned earlier; it is listed so that the switch names
    // every value of the enum.
    case Outcome::Reads:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, PackageCorpus, testing::ValuesIn(corpusCases),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so a file name with its dashes and dot cannot serve as
                             // it is.
                             return TestSupport::corpusCaseName(info.param.file);
                         });

// Covers the other direction: a file added to the corpus without a row in the table would
// otherwise go untested unnoticed.
TEST(PackageCorpusTable, EveryFileIsListed)
{
    QStringList listed;
    for (const CorpusCase& entry : corpusCases)
        listed.append(QString::fromUtf8(entry.file));
    for (const QString& file : TestSupport::corpusFiles())
        EXPECT_TRUE(listed.contains(file)) << file.toStdString();
}

// --- Hostile files made on the spot ----------------------------------------------

namespace {

class HostileFiles : public testing::Test
{
protected:
    /// Reads the text as a package file; answers whether a package came out
    /// and checks that a failure always left a report.
    bool readText(const QByteArray& text)
    {
        // The same file name is used on each call, so a test may call this many times and leave a
        // single file in the temporary directory.
        const QUrl url = IoTest::writePackageFile(dir.path(), QStringLiteral("hostile.mvx"), text);
        auto report = QSharedPointer<Msg>::create();
        std::unique_ptr<Package> package(
            reader.read(url, report, nullptr, {}, nullptr, nullptr, PackageReader::NoBackup));
        if (!package) {
            // Not fatal, so the caller still gets its answer and a loop goes on to the next input.
            EXPECT_FALSE(report->children().isEmpty());
        }
        return package != nullptr;
    }

    QTemporaryDir dir;
    PackageReader reader;
    IoTest::UpdatersSetAside updatersSetAside;
};

// The tests below damage this text, so it must be a file that reads without errors; the corpus
// table expects that of it.
QByteArray soundText()
{
    return TestSupport::readFile(QDir(TestSupport::corpusDir()).filePath("005-graphs-in-folder.mvx"));
}

} // namespace

TEST_F(HostileFiles, EveryTruncationIsReported)
{
    const QByteArray text = soundText();
    // Makes sure the uncut text reads; otherwise the cuts below would fail for some other reason
    // and prove nothing. A text of 1000 bytes is cut to 0, 7, 14 and so on up to 987, so at least
    // 13 bytes are missing, more than the 10 of the closing package tag.
    ASSERT_TRUE(readText(text));
    // Cut after every few bytes up to just before the end: never a package,
    // always a report.
    for (qsizetype length = 0; length < text.size() - 12; length += 7)
        EXPECT_FALSE(readText(text.left(length))) << length;
}

TEST_F(HostileFiles, BinaryJunkAfterAVersionIsReported)
{
    // A fixed seed gives the same junk on every run, so a failing round can be repeated.
    QRandomGenerator random(12345);
    for (int round = 0; round < 50; ++round) {
        // The upper bound is exclusive: between 1 and 4095 bytes, left unset here because the loop
        // below fills each of them with a value from 0 to 255.
        QByteArray junk(int(random.bounded(1, 4096)), Qt::Uninitialized);
        for (char& byte : junk)
            byte = char(random.bounded(256));
        // The version in front gives the reader something to recognise, so the junk is met after
        // that stage and not in place of it.
        EXPECT_FALSE(readText("<formatVersion v=\"1.1.0.1\"/>" + junk));
        // Junk inside the package element.
        QByteArray text = soundText();
        // The 9 is the length of the content tag, which puts the junk directly behind it as the
        // first thing inside.
        text.insert(text.indexOf("<content>") + 9, junk);
        // The answer is left open because short junk can be harmless, a single space for example.
        // The helper still requires a report whenever no package comes out.
        readText(text);
    }
}

TEST_F(HostileFiles, DeepNestingIsRefused)
{
    QByteArray text = IoTest::packageText("1.1.0.1", {}, "<dependencies/><content>");
    // chop removes a number of bytes without looking at them, so this relies on the text ending in
    // exactly this closing tag. It is added again after the nested groups.
    text.chop(QByteArray("</package>").size());
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        text += "<group><identifier v=\"g\"/><uid v=\"1\"/><content>";
    // Closes as many groups as were opened, so the text is well formed and the refusal comes from
    // the depth, not from a missing tag.
    for (int i = 0; i < depth; ++i)
        text += "</content></group>";
    text += "</content></package>";
    EXPECT_FALSE(readText(text));
}

TEST_F(HostileFiles, AbsurdSizesAreReadOrReported)
{
    // A very long text value, a huge number of list items, numbers beyond
    // 32 bits and an absurd embedded length.
    const QByteArray longValue(8 * 1024 * 1024, 'a');
    // 8388608 characters in one attribute must still give a package: length alone is no reason to
    // refuse.
    EXPECT_TRUE(readText(IoTest::packageText("1.1.0.1", {}, "<desc v=\"" + longValue + "\"/><dependencies/><content/>")));

    QByteArray many = "<dependencies/><content>";
    // The groups lie side by side, with uids from 0 to 99999. Unlike nesting, a large number of
    // siblings has to be accepted.
    for (int i = 0; i < 100000; ++i)
        many += "<group><identifier v=\"g\"/><uid v=\"" + QByteArray::number(i) + "\"/><content/></group>";
    many += "</content>";
    EXPECT_TRUE(readText(IoTest::packageText("1.1.0.1", {}, many)));

    // Twenty nines exceed even an unsigned 64-bit number, so the uid can be neither stored nor
    // quietly wrapped, and the file must fail.
    EXPECT_FALSE(readText(IoTest::packageText("1.1.0.1", {}, "<dependencies><dependency><filename v=\"a\"/>"
                                                             "<uid v=\"99999999999999999999\"/><type v=\"\"/>"
                                                             "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"
                                                             "</dependencies><content/>")));
    // The highest version reads as long as no updater says otherwise.
    EXPECT_TRUE(readText(IoTest::packageText("4294967295.4294967295.4294967295.4294967295", {})));
}
