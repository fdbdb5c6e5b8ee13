// Reads every package file of the corpus and checks its outcome: the
// reader's result, the package read, and the embedded data inside.

#include <functional>

#include <gtest/gtest.h>

#include <QDir>

#include "ContentTestTools.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/TreeValueStr.h"
#include "support/TestSupport.h"

namespace {

using namespace Ptv::MVXData::Content;
using Reader = Ptv::Data::XmlDataReader;

// Reads each corpus file with the XML reader and compares what comes out with a row of one table.
// A row gives the file, the expected reader code, and optionally whether rewriting reproduces the
// file, whether embedded data decodes, and a check of the values read. The parameterized test goes
// from the reader's code to the writers, then to the embedded data and the row's own check, and
// ends early when reading fails. A separate test compares the corpus directory with the table, so
// that a new file needs a row.
enum class Rewrite { No, Identical };
/// Whether the embedded data of the package's resources decodes.
enum class Embedded { None, Decodes, Refused };

// An aggregate whose last three members have defaults, so a row can stop after the reader's code.
// To give a check, a row must also spell out the rewrite and embedded values before it.
struct CorpusCase
{
    const char* file;
    int code;
    Rewrite rewrite = Rewrite::No;
    Embedded embedded = Embedded::None;
    // Runs only after a successful read; an empty function tests as false and is skipped.
    std::function<void(const Package&)> check = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CorpusCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const CorpusCase& entry, std::ostream* out)
{
    *out << entry.file;
}

// Looks only at the direct items of the package content, not inside folders. The result is true
// when nothing is embedded, so a row that expects Decodes does not by itself prove that a resource
// was found.
bool decodeAll(const Package& package, QByteArray* last = nullptr)
{
    bool all = true;
    for (const ContentObjectBase* item : package.content.items()) {
        const auto* resource = dynamic_cast<const Resource*>(item);
        if (!resource)
            continue;
        // A resource whose source is empty or of another kind yields null here and does not count
        // as a failure.
        const auto* embedded = resource->source.childAs<BinEmbedded>();
        if (!embedded)
            continue;
        QByteArray bytes;
        // The decode call stands left of the && so that it runs for each embedded resource, even
        // after an earlier one has failed. With the operands swapped, the first failure would stop
        // further decoding.
        all = EmbeddedData::decode(embedded->strdata.value(), embedded->datalength.value(), bytes) && all;
        if (last)
            *last = bytes;
    }
    return all;
}

// Rows that expect a failure code need nothing more, since the test returns before the later
// steps. Rows such as 201 succeed as XML and fail only when the embedded data is decoded.
const CorpusCase corpusCases[] = {
    {"001-minimal.mvx", Reader::Success, Rewrite::Identical},
    {"002-every-kind.mvx", Reader::Success, Rewrite::Identical, Embedded::Decodes},
    {"003-members-in-any-order.mvx", Reader::Success, Rewrite::No, Embedded::None,
     [](const Package& package) {
         EXPECT_EQ(package.identifier.value(), "first");
         // The largest value of a 32-bit unsigned integer, which must be read without wrapping or
         // turning negative.
         EXPECT_EQ(package.versionUID.value(), 4294967295u);
         ASSERT_EQ(package.dependencies.size(), 1u);
         EXPECT_EQ(package.dependencies.itemAt(0)->fileUID.value(), 3u);
         EXPECT_EQ(package.dependencies.itemAt(0)->uid.value(), 0u);
         EXPECT_EQ(package.dependencies.itemAt(0)->filename.value(), "other.mvx");
         ASSERT_EQ(package.metadata.size(), 1u);
         const auto* kept = dynamic_cast<const TreeValueStr*>(package.metadata.itemAt(0));
         ASSERT_NE(kept, nullptr);
         EXPECT_EQ(kept->name.value(), "kept");
     }},
    {"004-embedded-hello.mvx", Reader::Success, Rewrite::No, Embedded::Decodes,
     [](const Package& package) {
         // The result is ignored here because the row's Decodes value already has the test check
         // it; this call only fetches the bytes.
         QByteArray bytes;
         decodeAll(package, &bytes);
         EXPECT_EQ(bytes, QByteArray("hello"));
     }},
    {"005-graphs-in-folder.mvx", Reader::Success},
    {"101-bad-root.mvx", Reader::BadRoot},
    {"102-missing-fileuid.mvx", Reader::MissingMember},
    {"103-number-with-letter.mvx", Reader::InvalidValue},
    {"104-value-without-v.mvx", Reader::MissingValue},
    {"105-boolean-word.mvx", Reader::InvalidValue},
    {"106-two-values-in-union.mvx", Reader::NotWellFormed},
    {"107-truncated.mvx", Reader::PrematureEnd},
    {"108-not-xml.mvx", Reader::NotWellFormed},
    {"109-funcdata-without-constant.mvx", Reader::MissingMember},
    {"110-value-with-child.mvx", Reader::NotWellFormed},
    {"111-uid-out-of-range.mvx", Reader::InvalidValue},
    {"201-embedded-length-mismatch.mvx", Reader::Success, Rewrite::No, Embedded::Refused},
    {"202-embedded-absurd-length.mvx", Reader::Success, Rewrite::No, Embedded::Refused},
    {"203-embedded-beyond-limit.mvx", Reader::Success, Rewrite::No, Embedded::Refused},
    {"204-embedded-not-base64.mvx", Reader::Success, Rewrite::No, Embedded::Refused},
    // Faults of the reading pipeline around the XML (versions, validity,
    // features), the XML itself read as it is.
    {"301-format-version-three-numbers.mvx", Reader::Success},
    {"302-format-version-overflow.mvx", Reader::Success},
    {"303-filter-unknown-in-folder.mvx", Reader::Success},
    {"304-filter-without-output.mvx", Reader::Success},
    {"305-binary-junk.mvx", Reader::BadRoot},
    {"306-wrong-root.mvx", Reader::BadRoot},
    {"307-truncated-in-graph.mvx", Reader::PrematureEnd},
    {"308-feature-unsupported.mvx", Reader::Success},
    {"309-version-with-nul-bytes.mvx", Reader::NotWellFormed},
};

class Corpus : public testing::TestWithParam<CorpusCase>
{
};

TEST_P(Corpus, ReadsWithTheExpectedOutcome)
{
    const CorpusCase& entry = GetParam();
    const QString path = QDir(TestSupport::corpusDir()).filePath(QString::fromUtf8(entry.file));
    const QByteArray bytes = TestSupport::readFile(path);
    // Stops here if nothing was read, so that a file problem is not mistaken for a reader outcome.
    ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();

    Package package;
    QString error;
    const int code = ContentTest::readXml(QString::fromUtf8(bytes), package, &error);
    ASSERT_EQ(code, entry.code) << error.toStdString();
    // A refused document must come with a message, and the partly read package is not examined
    // further.
    if (code != Reader::Success) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    {
        // Every package that reads is written the same whichever way the
        // writer goes: straight as UTF-8 onto a device, or element by
        // element through the stream writer onto a string.
        QByteArray onDevice;
        Ptv::Data::XmlDataWriter deviceWriter(&onDevice);
        QString onString;
        Ptv::Data::XmlDataWriter stringWriter(&onString);
        ASSERT_TRUE(deviceWriter.writeDocument(&package));
        ASSERT_TRUE(stringWriter.writeDocument(&package));
        const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>");
        ASSERT_TRUE(onString.startsWith(declaration));
        // The two outputs differ only in the declaration. The 21 characters of the short form are
        // cut off the string and the form that names the encoding is put in front before the bytes
        // are compared.
        EXPECT_EQ(onDevice, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + onString.mid(declaration.size()).toUtf8());
    }
    if (entry.rewrite == Rewrite::Identical) {
        // Both sides lose their blank text between tags, so the layout of the file does not
        // matter, while the order of elements and the values do.
        EXPECT_EQ(ContentTest::withoutIndentation(QString::fromUtf8(ContentTest::writeDocument(package))),
                  ContentTest::withoutIndentation(QString::fromUtf8(bytes)));
    }
    if (entry.embedded != Embedded::None) {
        // One comparison serves both outcomes: Decodes expects true and Refused expects false.
        EXPECT_EQ(decodeAll(package), entry.embedded == Embedded::Decodes);
    }
    if (entry.check)
        entry.check(package);
}

INSTANTIATE_TEST_SUITE_P(Content, Corpus, testing::ValuesIn(corpusCases),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                             return TestSupport::corpusCaseName(info.param.file);
                         });

/// Every corpus file has a row in the table.
TEST(Corpus, EveryFileIsListed)
{
    // The check goes from files to rows only.
    QStringList listed;
    for (const CorpusCase& entry : corpusCases)
        listed.append(QString::fromUtf8(entry.file));
    for (const QString& file : TestSupport::corpusFiles())
        EXPECT_TRUE(listed.contains(file)) << file.toStdString();
}

} // namespace
