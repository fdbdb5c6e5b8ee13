// Compiled archives (".mvxar") and assemblies (".mvxasm") read through the
// package reader and its registry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "../archive/CompiledArchiveTestTools.h"
#include "PackagesListFixture.h"
#include "core/ComponentsTable.h"
#include "core/Msg.h"
#include "core/ScopedPushLogDelegate.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/IDataFormatVersionReader.h"
#include "mvxdatacontrol/io/IVessiumDataImporter.h"
#include "mvxdatacontrol/io/MVXARDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXARImporter.h"
#include "support/RunOnStack.h"
#include "mvxdatacontrol/io/MVXASMDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXASMImporter.h"
#include "mvxdatacontrol/io/MVXDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace CompiledArchiveTestTools;
using namespace Ptv::MVXDataControl;
using Ptv::Core::Msg;
using Ptv::MVXData::Content::Package;

namespace {

// A graph with empty inputs, outputs and presets. The label matters: the same kind of element
// without one is the graph that cannot be read in FailuresAreReportedAndNoPackageIsLeft.
const QString oneGraph =
    QStringLiteral("<graph pkgurl=\"pkg:///g\" label=\"g\"><inputs/><outputs/><mvxpresets/></graph>");

// Each test writes its files into its own temporary folder and reads them back through read(). The
// outcome is then seen in three places: the package, the report and the recorded log.
class CompiledImportersTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Returns a borrowed pointer, or null on failure. The fixture owns the package, and the next
    // call destroys it. The report is new for each call too, so messages of earlier reads do not
    // mix in.
    Package* read(const QString& name)
    {
        report = QSharedPointer<Msg>::create();
        package.reset(reader.read(QUrl::fromLocalFile(path(name)), report, nullptr, {}, nullptr, nullptr, 0));
        return package.get();
    }

    // Lists the first level of the report only, in order; messages nested deeper are not returned.
    QStringList reported() const
    {
        QStringList texts;
        for (const auto& child : report->children()) {
            texts.append(child->text());
        }
        return texts;
    }

    QTemporaryDir dir;
    PackageReader reader;
    QSharedPointer<Msg> report;
    std::unique_ptr<Package> package;
    // Must stay declared before logScope, which takes it in its initializer: members are
    // initialized in the order of their declaration.
    QSharedPointer<PackagesListFixture::LogRecorder> log = QSharedPointer<PackagesListFixture::LogRecorder>::create();
    Ptv::Core::Log::ScopedPushLogDelegate logScope{log};
};

} // namespace

TEST_F(CompiledImportersTest, RegisteredAfterThePackageImporterAndChosenByName)
{
    const auto importers = Ptv::Core::ComponentsTable::getComponents<IVessiumDataImporter>();
    // At least three, since further components may be registered; what counts is the place of the
    // first three. Fatal, because the fixed indices below would otherwise run past the end.
    ASSERT_GE(importers.size(), 3);
    EXPECT_NE(dynamic_cast<MVXImporter*>(importers.at(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<MVXARImporter*>(importers.at(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<MVXASMImporter*>(importers.at(2).get()), nullptr);
    const auto readers = Ptv::Core::ComponentsTable::getComponents<Ptv::Core::Extensions::IDataFormatVersionReader>();
    ASSERT_GE(readers.size(), 3);
    EXPECT_NE(dynamic_cast<MVXDataFormatVersionReader*>(readers.at(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<MVXARDataFormatVersionReader*>(readers.at(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<MVXASMDataFormatVersionReader*>(readers.at(2).get()), nullptr);
    // A version reader applies to the importer of its own format and not to its neighbour's, which
    // pairs the two lists.
    EXPECT_TRUE(readers.at(1)->isApplicable(importers.at(1).get()));
    EXPECT_FALSE(readers.at(1)->isApplicable(importers.at(0).get()));
    EXPECT_FALSE(readers.at(2)->isApplicable(importers.at(1).get()));
    // Starts from a version that is not null, so the check below proves that readVersion cleared
    // it. It succeeds even without a device, because it has no version to find there.
    Ptv::Core::Extensions::DataVersion version(1, 2, 3, 4);
    EXPECT_TRUE(readers.at(1)->readVersion(nullptr, version));
    EXPECT_TRUE(version.isNull());

    struct Case
    {
        const char* url;
        int importer; // index of the one importer that accepts it, -1 for none
    };
    // The suffix is matched without regard to case and must be the last one, so b.mvxar.zip
    // belongs to none of the three.
    for (const Case& c : QList<Case>{{"file:///C:/a/b.MVXAR", 1},
                                     {"file:///C:/a/b.mvxar", 1},
                                     {"file:///C:/a/b.MvxAsm", 2},
                                     {"file:///C:/a/b.mvxar.zip", -1},
                                     {"file:///C:/a/b.mvx", 0}}) {
        // Every importer is asked about every URL, so the table also proves that no second
        // importer accepts it.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(importers.at(i)->acceptsUrl(QUrl(QString::fromLatin1(c.url))), i == c.importer)
                << c.url << " by importer " << i;
        }
    }
    // The URL has the right suffix but names no local file, so there is nothing to open.
    EXPECT_EQ(importers.at(1)->createDevice(QUrl(QStringLiteral("pkg:///x.mvxar"))), nullptr);
}

TEST_F(CompiledImportersTest, CompiledArchiveReadsIntoAPackageNamedAfterTheFile)
{
    ASSERT_TRUE(writeBytes(path("lib.mvxar"), sevenZip(libraryArchiveEntries(77, noiseLibraryGraphs()))));
    ASSERT_NE(read("lib.mvxar"), nullptr) << report->toString(2).toStdString();
    EXPECT_EQ(package->identifier.value(), "lib");
    EXPECT_EQ(package->formatVersion.value(), ""); // no updater ran, nothing stamped
    EXPECT_FALSE(QFileInfo::exists(path(".autosave")));
    ASSERT_EQ(package->content.size(), 2u); // lib and the metadata's Resources
    auto* lib = dynamic_cast<Ptv::MVXData::Content::Group*>(package->content.itemAt(0));
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->identifier.value(), "lib");
    EXPECT_EQ(package->metadata.size(), 2u);
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(CompiledImportersTest, EveryAssemblyOfADocumentIsRead)
{
    // The folder names 01 and 1 differ as text but are equal as numbers. Neither assembly may
    // replace the other, and the graphs keep the order a, then b.
    Entries entries = {{"assemblies/content/01/a.mvxasm", assemblyBytes(1)},
                       {"assemblies/content/01/a.xml",
                        descriptionXml(1, "<graph pkgurl=\"pkg:///a\" label=\"a\"><inputs/><outputs/><mvxpresets/></graph>")},
                       {"assemblies/content/1/b.mvxasm", assemblyBytes(2)},
                       {"assemblies/content/1/b.xml",
                        descriptionXml(2, "<graph pkgurl=\"pkg:///b\" label=\"b\"><inputs/><outputs/><mvxpresets/></graph>")}};
    ASSERT_TRUE(writeBytes(path("two.mvxar"), sevenZip(entries)));
    ASSERT_NE(read("two.mvxar"), nullptr) << report->toString(2).toStdString();
    ASSERT_EQ(package->content.size(), 2u);
    EXPECT_EQ(package->content.itemAt(0)->identifier.value(), "a");
    EXPECT_EQ(package->content.itemAt(1)->identifier.value(), "b");

    // An archive without documents is an empty package.
    ASSERT_TRUE(writeBytes(path("empty.mvxar"), sevenZip({{"readme.txt", "x"}})));
    ASSERT_NE(read("empty.mvxar"), nullptr);
    EXPECT_EQ(package->content.size(), 0u);
}

TEST_F(CompiledImportersTest, FailuresAreReportedAndNoPackageIsLeft)
{
    // The two lists differ on purpose: report holds the messages handed to the caller, warnings
    // what the importer wrote to the log. "Failed to create package" appears in the report alone,
    // and the unreadable graph leaves no log line under this importer's name.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList report;
        QStringList warnings;
    };
    const QString unable = QStringLiteral("Unable to open file");
    // In the last case the assembly and its description carry the same number, so the failure
    // comes from the graph, which has no label, and not from a mismatch between the two files.
    const QList<Case> cases = {
        {"not an archive", "just text", {unable, "Failed to create package"}, {unable}},
        {"an assembly without description",
         sevenZip({{"assemblies/content/0/lonely.mvxasm", assemblyBytes(1)}}),
         {"Unable to read compiled assembly \"assemblies/content/0/lonely.mvxasm\"", "Failed to create package"},
         {"Unable to read compiled assembly \"assemblies/content/0/lonely.mvxasm\""}},
        {"a graph that cannot be read",
         sevenZip({{"assemblies/content/0/g.mvxasm", assemblyBytes(1)},
                   {"assemblies/content/0/g.xml",
                    descriptionXml(1, "<graph pkgurl=\"pkg:///g\"><inputs/><outputs/><mvxpresets/></graph>")}}),
         {"Error: Fail to create a graph", "Failed to create package"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives as long as the test, so lines of the previous case have to be dropped
        // first.
        log->lines.clear();
        ASSERT_TRUE(writeBytes(path("bad.mvxar"), c.bytes));
        EXPECT_EQ(read("bad.mvxar"), nullptr);
        EXPECT_EQ(reported(), c.report);
        EXPECT_EQ(log->texts(1, QStringLiteral("MVXDataControl/MVXARImporter")), c.warnings);
    }
}

TEST_F(CompiledImportersTest, ARefusedMetadataDictionaryIsReportedAndTheGraphsStillRead)
{
    QByteArray tooMany = "{";
    // Makes 1025 members, k0 to k1024, that all name the same existing file. Each would be
    // acceptable alone, so only their number can be the reason for the refusal.
    for (int i = 0; i < 1025; ++i) {
        tooMany += (i == 0 ? "\"k" : ",\"k") + QByteArray::number(i) + "\":\"license.txt\"";
    }
    tooMany += "}";
    struct Case
    {
        const char* name;
        QByteArray json;
        QStringList report;
    };
    const QString refused = QStringLiteral("Unable to read metadata of document \"0\"");
    // An empty report marks the case in which the metadata is accepted; the checks below derive
    // the expected sizes from it.
    const QList<Case> cases = {
        {"sound metadata", "{\"license\": \"license.txt\"}", {}},
        {"not JSON", "{\"license\": ", {refused}},
        {"more members than a dictionary may hold", tooMany, {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->lines.clear();
        ASSERT_TRUE(writeBytes(path("meta.mvxar"),
                               sevenZip({{"assemblies/content/0/lib.mvxasm", assemblyBytes(3)},
                                         {"assemblies/content/0/lib.xml", descriptionXml(3, oneGraph)},
                                         {"assemblies/content/0/metadata.json", c.json},
                                         {"assemblies/content/0/license.txt", "free"}})));
        ASSERT_NE(read("meta.mvxar"), nullptr) << report->toString(2).toStdString();
        // The graph, and the Resources of the metadata when it was read.
        ASSERT_EQ(package->content.size(), c.report.isEmpty() ? 2u : 1u);
        // The graph must come first and be readable in each case, as bad metadata costs only the
        // metadata.
        EXPECT_EQ(package->content.itemAt(0)->identifier.value(), "g");
        EXPECT_EQ(package->metadata.size(), c.report.isEmpty() ? 1u : 0u);
        EXPECT_EQ(reported(), c.report);
        // The package is still delivered, so the message must be a warning and not an error.
        for (const auto& child : report->children()) {
            EXPECT_EQ(child->type(), Msg::Warning);
        }
        EXPECT_EQ(log->texts(1, QStringLiteral("MVXDataControl/MVXARImporter")), c.report);
    }
}

namespace {

// A buffer that counts the bytes read from it.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Grows with every read and is not reduced by a seek, so bytes read a second time count twice.
    qint64 delivered = 0;

protected:
    // Overridden at the level where the base class fetches data, so bytes it reads ahead into its
    // own buffer are counted as well.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = QBuffer::readData(data, maxSize);
        // A failed read returns -1, which must not lower the count.
        if (read > 0) {
            delivered += read;
        }
        return read;
    }
};

} // namespace

TEST_F(CompiledImportersTest, DocumentsSpreadOverTwoSolidFoldersUnpackEachFolderOnce)
{
    // Every document has its assembly in one solid folder and its
    // description in the other, each behind a large first entry: reading
    // document after document goes back and forth between the folders.
    const int documents = 16;
    // The two lists become the two solid folders, in which an entry can only be reached by
    // unpacking what lies before it. The padding makes each unpacking costly.
    Entries assemblies = {{"padding/a.bin", QByteArray(256 * 1024, 'a')}};
    Entries descriptions = {{"padding/b.bin", QByteArray(256 * 1024, 'b')}};
    for (int i = 0; i < documents; ++i) {
        const QString root = QStringLiteral("assemblies/content/%1/").arg(i);
        // The number 100 + i appears in the assembly and in its description, so each pair matches
        // only with itself, and a mix-up between documents would fail.
        assemblies.append({root + "g.mvxasm", assemblyBytes(quint32(100 + i))});
        descriptions.append(
            {root + "g.xml",
             descriptionXml(quint32(100 + i), QStringLiteral("<graph pkgurl=\"pkg:///g%1\" label=\"g%1\"><inputs/>"
                                                             "<outputs/><mvxpresets/></graph>")
                                                  .arg(i))});
    }
    // Must outlive the device, which works on this array and does not copy it.
    QByteArray bytes = solidSevenZip({assemblies, descriptions});
    CountingBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // The importer is called directly, since the reader takes a URL and could not be given the
    // counting device.
    report = QSharedPointer<Msg>::create();
    package.reset(MVXARImporter().importPackage(&device, report, nullptr));
    ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
    EXPECT_EQ(package->content.size(), static_cast<std::size_t>(documents));
    EXPECT_TRUE(reported().isEmpty());
    // Both folders came from the device once (the device reads a little
    // ahead); unpacking them again for every document would read about
    // `documents` times the archive.
    EXPECT_LT(device.delivered, bytes.size() + 65536);
}

TEST_F(CompiledImportersTest, CompiledAssemblyReadsWithItsDescription)
{
    ASSERT_TRUE(writeBytes(path("noise.v2.mvxasm"), assemblyBytes(5)));
    ASSERT_TRUE(writeBytes(path("noise.v2.xml"), descriptionXml(5, noiseLibraryGraphs())));
    ASSERT_NE(read("noise.v2.mvxasm"), nullptr) << report->toString(2).toStdString();
    // The identifier ends at the first dot of the file name, while the description is looked up by
    // replacing only the last suffix: noise.v2.mvxasm gives the name "noise" and the file
    // noise.v2.xml.
    EXPECT_EQ(package->identifier.value(), "noise");
    EXPECT_EQ(package->content.size(), 1u);

    struct Case
    {
        const char* name;
        QByteArray assembly;
        QByteArray xml; // no description file when null
        QString error;
    };
    // The error texts carry the absolute path of the description, so the expected strings are
    // built from the same form.
    const QString xmlPath = QFileInfo(path("c.xml")).absoluteFilePath();
    // The last case joins an assembly numbered 6 to a description numbered 5; both are sound
    // alone, and only their disagreement is refused.
    const QList<Case> cases = {
        {"no description", assemblyBytes(5), QByteArray(), "ERROR_XML_FILE_NOT_FOUND_" + xmlPath},
        {"malformed description", assemblyBytes(5), "<mvxdescription>\n<graphs>", "ERROR_XML_DOCUMENT_ERROR_" + xmlPath},
        {"uid mismatch", assemblyBytes(6), descriptionXml(5, oneGraph), "ERROR_INVALID_MVXASM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the description of an earlier case could remain, and the case that needs none
        // would find it.
        QFile::remove(path("c.xml"));
        ASSERT_TRUE(writeBytes(path("c.mvxasm"), c.assembly));
        // Tests for null rather than empty, so a case could also ask for a description file
        // without content.
        if (!c.xml.isNull()) {
            ASSERT_TRUE(writeBytes(path("c.xml"), c.xml));
        }
        EXPECT_EQ(read("c.mvxasm"), nullptr);
        ASSERT_FALSE(reported().isEmpty());
        // Compares the beginning only, because a malformed description has its position added
        // after the path.
        EXPECT_TRUE(reported().first().startsWith(c.error)) << reported().first().toStdString();
    }
    // The line and column of a malformed description are named.
    ASSERT_TRUE(writeBytes(path("c.mvxasm"), assemblyBytes(5)));
    ASSERT_TRUE(writeBytes(path("c.xml"), "<mvxdescription>\n<graphs>"));
    EXPECT_EQ(read("c.mvxasm"), nullptr);
    // The text ends in two numbers, the line and then the column.
    EXPECT_TRUE(reported().first().contains(QRegularExpression("_\\d+_\\d+$"))) << reported().first().toStdString();

    // A description nested deeper than a DOM takes is refused where the
    // bound is passed, before a DOM is built of it.
    QByteArray deep = "<mvxdescription>\n";
    // The elements are never closed and all stand on the second line, since the only line break
    // follows the root tag. This is why the error expected below continues with "_2_".
    for (int i = 0; i < 20'000; ++i)
        deep += "<graphs>";
    ASSERT_TRUE(writeBytes(path("c.xml"), deep));
    bool refused = false;
    // Code that recursed once per element could exhaust a small stack at this depth, so a normal
    // return shows that the refusal does not rely on such recursion. The result is only stored
    // here and checked afterwards.
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { refused = read("c.mvxasm") == nullptr; }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(reported().first().startsWith("ERROR_XML_DOCUMENT_ERROR_" + xmlPath + "_2_"))
        << reported().first().toStdString();

    // Only a file can have a description beside it.
    QBuffer buffer;
    // A report of its own, as this call bypasses read(), which would otherwise create one. The
    // single message expected shows that the import stops at the device check.
    const QSharedPointer<Msg> direct = QSharedPointer<Msg>::create();
    EXPECT_EQ(MVXASMImporter().importPackage(&buffer, direct, nullptr), nullptr);
    ASSERT_EQ(direct->children().size(), 1);
    EXPECT_EQ(direct->children().first()->text(), QStringLiteral("ERROR_WRONG_DEVICE_TYPE"));
}
