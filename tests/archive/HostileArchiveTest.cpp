// Compiled archives made to cost far more than their size: each numbered
// case is a small archive with one such trick. Reading one must stay within
// the reader's memory limit and end with a refusal or a bounded result.
#include "archive/MVXARArchive.h"
#include "archive/MVXARDocument.h"
#include "archive/MVXASMDocumentReader.h"
#include "archive/SevenZipReader.h"

#include "CompiledArchiveTestTools.h"

#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>

#include <memory>

using namespace CompiledArchiveTestTools;
using Ptv::MVXDataControl::MVXARArchive;
using Ptv::MVXDataControl::MVXARDocument;

namespace {

// A "metadata.json" of `count` members, all naming the same entry.
QByteArray membersNaming(int count, const QString& path)
{
    QByteArray json = "{";
    for (int i = 0; i < count; ++i) {
        json += (i == 0 ? "\"" : ",\"") + QByteArray("key") + QByteArray::number(i) + "\":\"" + path.toUtf8() + "\"";
    }
    return json + "}";
}

} // namespace

TEST(HostileArchiveTest, MetadataMembersCannotMultiplyTheBytesOfAnEntry)
{
    const QString root = QStringLiteral("assemblies/content/0/");
    const QByteArray large(300 * 1024, 'x'); // packs into a few hundred bytes
    struct Case
    {
        const char* name;
        Entries entries;
        quint64 memoryLimit;
        bool reads;
        int members;       // records read
        int found;         // of them found with their bytes
        int distinctBytes; // distinct byte buffers among the found ones
    };
    const QList<Case> cases = {
        {"01 members naming one entry share its bytes",
         {{root + "metadata.json", membersNaming(40, "big.bin")}, {root + "big.bin", large}},
         quint64(64) << 20, true, 40, 40, 1},
        {"02 members naming one entry take the memory limit once in all",
         {{root + "metadata.json", membersNaming(10, "big.bin")}, {root + "big.bin", large}},
         quint64(1) << 20, true, 10, 3, 1},
        {"03 members beyond the limit on members",
         {{root + "metadata.json", membersNaming(1025, "small.txt")}, {root + "small.txt", QByteArray("s")}},
         quint64(64) << 20, false, 0, 0, 0},
        {"04 members up to the limit on members",
         {{root + "metadata.json", membersNaming(1024, "small.txt")}, {root + "small.txt", QByteArray("s")}},
         quint64(64) << 20, true, 1024, 1024, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = sevenZip(c.entries);
        ASSERT_LT(bytes.size(), 20000); // small archives, every one of them
        QBuffer device(&bytes);
        MVXARArchive archive(&device);
        archive.reader().setMemoryLimit(c.memoryLimit);
        ASSERT_TRUE(archive.open());
        ASSERT_EQ(archive.getDocumentCount(), 1);
        MVXARDocument::MetadataDict dict;
        EXPECT_EQ(archive.getDocument(0).readMetadataDict(dict), c.reads);
        if (!c.reads) {
            continue;
        }
        ASSERT_TRUE(dict);
        EXPECT_EQ(static_cast<int>(dict->size()), c.members);
        int found = 0;
        quint64 total = 0;
        QSet<const char*> buffers;
        for (const auto& record : *dict) {
            if (!record->found) {
                EXPECT_TRUE(record->data.isEmpty());
                continue;
            }
            ++found;
            total += quint64(record->data.size());
            buffers.insert(record->data.constData());
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(buffers.size(), c.distinctBytes);
        EXPECT_LE(total, c.memoryLimit);

        // The package gets one resource per found member, and still one
        // text value for each of the others.
        auto report = QSharedPointer<Ptv::Core::Msg>::create(QStringLiteral("report"), 0);
        std::unique_ptr<Ptv::MVXData::Content::Package> package(
            Ptv::MVXData::Content::createPackage(QStringLiteral("lib"), QString()));
        Ptv::MVXDataControl::MVXASMDocumentReader reader(nullptr, dict, report);
        ASSERT_TRUE(reader.read(package.get()));
        EXPECT_EQ(static_cast<int>(package->metadata.size()), c.members);
    }
}

TEST(HostileArchiveTest, RepeatedAssemblyNamesAreReadOnce)
{
    const QString root = QStringLiteral("assemblies/content/0/");
    // A description padded to a few MiB: packed small, costly to unpack.
    const QByteArray description = descriptionXml(7, QString()) + QByteArray(4 << 20, ' ');
    struct Case
    {
        const char* name;
        int repeats;
    };
    const QList<Case> cases = {
        {"05 one assembly", 1},
        {"06 an assembly name repeated in sixty entries", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entries entries = {{root + "a.xml", description}};
        for (int i = 0; i < c.repeats; ++i) {
            entries.append({root + "a.mvxasm", assemblyBytes(7)});
        }
        QByteArray bytes = sevenZip(entries);
        ASSERT_LT(bytes.size(), 20000);
        QBuffer device(&bytes);
        MVXARArchive archive(&device);
        ASSERT_TRUE(archive.open());
        MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        EXPECT_TRUE(archive.getDocument(0).readAssemblies(assemblies, &failures));
        EXPECT_TRUE(failures.isEmpty());
        // The first entry of the name is the assembly, as lookups by name
        // see it; the others are hidden behind it.
        ASSERT_EQ(assemblies.size(), 1);
        EXPECT_EQ(assemblies.front().first, root + "a.mvxasm");
        EXPECT_TRUE(assemblies.front().second->assembly == assemblyBytes(7));
    }
}

TEST(HostileArchiveTest, TheTableOfEntriesStaysWithinTheMemoryLimit)
{
    // Thousands of empty entries: a header of a few KiB, packed smaller
    // still, describing a table many times its size.
    Entries entries;
    for (int i = 0; i < 4000; ++i) {
        entries.append({QStringLiteral("e"), QByteArray()});
    }
    QByteArray bytes = sevenZip(entries);
    ASSERT_LT(bytes.size(), 20000);
    struct Case
    {
        const char* name;
        quint64 memoryLimit;
        bool opens;
    };
    const QList<Case> cases = {
        {"07 a table of entries beyond the memory limit", 128 * 1024, false},
        {"08 the same table within the memory limit", Ptv::Archive::SevenZipReader::DefaultMemoryLimit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device(&bytes);
        Ptv::Archive::SevenZipReader reader(&device);
        reader.setMemoryLimit(c.memoryLimit);
        ASSERT_EQ(reader.open(), c.opens);
        if (c.opens) {
            quint32 count = 0;
            ASSERT_TRUE(reader.getEntryCount(count));
            EXPECT_EQ(count, 4000u);
        }
    }
}
