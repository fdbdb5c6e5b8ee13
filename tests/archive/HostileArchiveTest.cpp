// Compiled archives made to cost far more than their size: each numbered
// case is a small archive with one such trick. Reading one must stay within
// the reader's memory limit and end with a refusal or a bounded result.
#include "archive/MVXARArchive.h"
#include "archive/MVXARDocument.h"
#include "archive/MVXASMDocument.h"
#include "archive/MVXASMDocumentReader.h"
#include "archive/LzmaBlob.h"
#include "archive/SevenZipReader.h"

#include "ArchiveTestTools.h"
#include "CompiledArchiveTestTools.h"

#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>

#include <memory>
#include <vector>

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
        EXPECT_TRUE(assemblies.front().second->assembly
                    == assemblyBytes(7).left(Ptv::MVXDataControl::MVXASMDocument::HeaderSize));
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

TEST(HostileArchiveTest, TheTablesOfStreamsStayWithinTheMemoryLimit)
{
    // Plain headers of 20,000 streams, a byte or so each: 20,000 packed
    // streams of 0 bytes, or one empty folder split into 20,000 streams,
    // and no entries. Each stream takes far more memory than its byte.
    const quint64 streams = 20000;
    QByteArray packs("\x01\x04\x06\x00", 4);
    ArchiveTestTools::appendSevenZipNumber(packs, streams);
    packs += '\x09' + QByteArray(qsizetype(streams), '\0') + QByteArray(3, '\0');
    QByteArray split("\x01\x04\x06\x00\x01\x09\x00\x00" // one packed stream of 0 bytes
                     "\x07\x0B\x01\x00\x01\x01\x00\x0C\x00\x00" // one stored folder of 0 bytes
                     "\x08\x0D",
                     20);
    ArchiveTestTools::appendSevenZipNumber(split, streams);
    split += '\x09' + QByteArray(qsizetype(streams - 1), '\0') + QByteArray(4, '\0');
    struct Case
    {
        const char* name;
        QByteArray header;
        quint64 memoryLimit;
        bool opens;
    };
    const QList<Case> cases = {
        {"16 a table of packed streams beyond the memory limit", packs, 128 * 1024, false},
        {"17 the same table within the memory limit", packs, Ptv::Archive::SevenZipReader::DefaultMemoryLimit, true},
        {"18 a table of a folder's streams beyond the memory limit", split, 128 * 1024, false},
        {"19 the same table within the memory limit", split, Ptv::Archive::SevenZipReader::DefaultMemoryLimit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = ArchiveTestTools::craftSevenZip(QByteArray(), c.header);
        ASSERT_LT(bytes.size(), 32 * 1024);
        QBuffer device(&bytes);
        Ptv::Archive::SevenZipReader reader(&device);
        reader.setMemoryLimit(c.memoryLimit);
        EXPECT_EQ(reader.open(), c.opens);
        if (c.opens) {
            quint32 count = 1;
            ASSERT_TRUE(reader.getEntryCount(count));
            EXPECT_EQ(count, 0u);
        }
    }
}

TEST(HostileArchiveTest, TheFoldersTheReaderKeepsStayWithinTheMemoryLimit)
{
    // 48 folders of two small entries each, LZMA with the largest literal
    // context (tables of 6 MiB for each decoder). Reading the head of each
    // first entry keeps its folder for the second; within a limit of
    // 32 MiB only a few can be kept, so a second round unpacks them again.
    const int folders = 48;
    QList<Entries> solid;
    for (int i = 0; i < folders; ++i) {
        const QString root = QStringLiteral("f%1/").arg(i);
        solid.append({{root + "a", descriptionXml(quint32(i + 1), QString())}, {root + "b", QByteArray(100, 'b')}});
    }
    Ptv::Archive::LzmaBlob::Options options;
    options.literalContextBits = 8;
    options.literalPositionBits = 4;
    QByteArray bytes = solidSevenZip(solid, &options);
    ASSERT_LT(bytes.size(), 64 * 1024);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    reader.setMemoryLimit(quint64(32) << 20);
    ASSERT_TRUE(reader.open());
    const quint64 header = reader.unpackedBytes();
    const qsizetype head = 16;
    std::vector<quint64> unpacked;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < folders; ++i) {
            SCOPED_TRACE(i);
            quint32 index = 0;
            ASSERT_TRUE(reader.findEntry(QStringLiteral("f%1/a").arg(i), index));
            QByteArray read;
            ASSERT_TRUE(reader.readEntryHead(index, head, read));
            EXPECT_EQ(read, solid[i][0].second.left(head));
        }
        unpacked.push_back(reader.unpackedBytes());
    }
    EXPECT_EQ(unpacked[0] - header, quint64(folders * head));
    // Every folder was let go before it came round again.
    EXPECT_EQ(unpacked[1] - unpacked[0], unpacked[0] - header);
}

TEST(HostileArchiveTest, DocumentsReadInTurnFromTwoFoldersUnpackThemOnceOrWithinTheBudget)
{
    // Each document has its assembly in one solid folder and its description
    // in the other, each behind a large first entry.
    const int documents = 16;
    Entries assemblies = {{QStringLiteral("padding/a.bin"), QByteArray(256 * 1024, 'a')}};
    Entries descriptions = {{QStringLiteral("padding/b.bin"), QByteArray(256 * 1024, 'b')}};
    for (int i = 0; i < documents; ++i) {
        const QString root = QStringLiteral("assemblies/content/%1/").arg(i);
        // Assemblies of their header alone: they are read to their end.
        assemblies.append(
            {root + "g.mvxasm", assemblyBytes(quint32(i + 1)).left(Ptv::MVXDataControl::MVXASMDocument::HeaderSize)});
        descriptions.append({root + "g.xml", descriptionXml(quint32(i + 1), QString())});
    }
    QByteArray bytes = solidSevenZip({assemblies, descriptions});
    quint64 contentSize = 0;
    for (const auto& entry : assemblies + descriptions) {
        contentSize += quint64(entry.second.size());
    }
    struct Case
    {
        const char* name;
        quint64 memoryLimit;
        quint64 budgetTimesPlausible; // 0: the reader's own, in proportion to the archive
        bool readsAll;
        quint64 minUnpackedTimesPlausible; // at least this many times
        bool unbounded = false;
    };
    const QList<Case> cases = {
        {"09 both folders kept within the memory limit", Ptv::Archive::SevenZipReader::DefaultMemoryLimit, 0, true, 1},
        {"10 one folder at a time, unbounded", 300 * 1024, 0, true, documents / 2, true},
        {"11 one folder at a time, within a budget", 300 * 1024, 2, false, 1},
        {"11b one folder at a time, within the reader's own budget", 300 * 1024, 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device(&bytes);
        MVXARArchive archive(&device);
        Ptv::Archive::SevenZipReader& reader = archive.reader();
        reader.setMemoryLimit(c.memoryLimit);
        ASSERT_TRUE(archive.open());
        ASSERT_EQ(archive.getDocumentCount(), documents);
        const quint64 plausible = reader.plausibleUnpackSize();
        EXPECT_EQ(plausible, contentSize); // stored folders: as large as their entries
        reader.setUnpackBudget(c.unbounded ? UINT64_MAX : c.budgetTimesPlausible * plausible);
        if (c.budgetTimesPlausible == 0 && !c.unbounded) {
            EXPECT_EQ(reader.unpackBudget(), reader.unpackedBytes() + Ptv::Archive::SevenZipReader::defaultFolderBudget(plausible));
        }
        int read = 0;
        for (int i = 0; i < documents; ++i) {
            MVXARDocument::AssemblyList list;
            if (archive.getDocument(unsigned(i)).readAssemblies(list) && list.size() == 1) {
                ++read;
            }
        }
        EXPECT_EQ(read == documents, c.readsAll);
        EXPECT_EQ(reader.isUnpackBudgetExhausted(), !c.readsAll);
        EXPECT_GE(reader.unpackedBytes(), c.minUnpackedTimesPlausible * plausible);
        if (!c.unbounded) {
            EXPECT_LE(reader.unpackedBytes(), reader.unpackBudget());
        }
        if (c.memoryLimit == Ptv::Archive::SevenZipReader::DefaultMemoryLimit) {
            EXPECT_EQ(reader.unpackedBytes(), plausible); // every folder once
        }
    }
}

TEST(HostileArchiveTest, AssembliesAreReadNoFurtherThanTheirHeaders)
{
    // Three documents whose assemblies unpack to 32 MiB each from a few KiB:
    // only their headers are unpacked and held.
    const qsizetype assemblySize = qsizetype(32) << 20;
    Entries entries;
    for (int i = 0; i < 3; ++i) {
        const QString root = QStringLiteral("assemblies/content/%1/").arg(i);
        QByteArray assembly = assemblyBytes(quint32(i + 1));
        assembly.resize(assemblySize, '\0');
        entries.append({root + "g.mvxasm", assembly});
        entries.append({root + "g.xml", descriptionXml(quint32(i + 1), QString())});
    }
    QByteArray bytes = sevenZip(entries);
    ASSERT_LT(bytes.size(), 200000);
    entries.clear();
    QBuffer device(&bytes);
    MVXARArchive archive(&device);
    ASSERT_TRUE(archive.open());
    ASSERT_EQ(archive.getDocumentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        MVXARDocument::AssemblyList assemblies;
        ASSERT_TRUE(archive.getDocument(unsigned(i)).readAssemblies(assemblies));
        ASSERT_EQ(assemblies.size(), 1);
        EXPECT_EQ(assemblies.front().second->assembly.size(), Ptv::MVXDataControl::MVXASMDocument::HeaderSize);
    }
    EXPECT_LT(archive.reader().unpackedBytes(), quint64(8) << 20);
    EXPECT_LT(archive.heldBytes(), quint64(64) << 10);
    EXPECT_FALSE(archive.isHoldBudgetExhausted());
}

TEST(HostileArchiveTest, OneBudgetBoundsTheBytesAnImportHolds)
{
    // Four documents, each with a description of 1 MiB: with a budget of
    // 2.5 MiB the first two are read, the others are refused as unreadable
    // and the budget is known to have run out. The metadata of a document
    // read after that takes from the same budget.
    Entries entries;
    for (int i = 0; i < 4; ++i) {
        const QString root = QStringLiteral("assemblies/content/%1/").arg(i);
        entries.append({root + "g.mvxasm", assemblyBytes(quint32(i + 1))});
        entries.append({root + "g.xml", descriptionXml(quint32(i + 1), QString()) + QByteArray(1 << 20, ' ')});
    }
    entries.append({QStringLiteral("assemblies/content/4/metadata.json"), membersNaming(2, "big.bin")});
    entries.append({QStringLiteral("assemblies/content/4/big.bin"), QByteArray(300 * 1024, 'x')});
    QByteArray bytes = sevenZip(entries);
    QBuffer device(&bytes);
    MVXARArchive archive(&device);
    ASSERT_TRUE(archive.open());
    ASSERT_EQ(archive.getDocumentCount(), 5);
    const quint64 budget = (quint64(5) << 20) / 2;
    archive.setHoldBudget(budget);
    int read = 0;
    for (unsigned i = 0; i < 4; ++i) {
        MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        if (archive.getDocument(i).readAssemblies(assemblies, &failures))
            ++read;
        else {
            EXPECT_EQ(failures, QStringList{QStringLiteral("assemblies/content/%1/g.mvxasm").arg(i)});
        }
    }
    EXPECT_EQ(read, 2);
    EXPECT_TRUE(archive.isHoldBudgetExhausted());
    EXPECT_LE(archive.heldBytes(), budget);
    MVXARDocument::MetadataDict dict;
    ASSERT_TRUE(archive.getDocument(4).readMetadataDict(dict));
    ASSERT_TRUE(dict);
    int found = 0;
    for (const auto& record : *dict)
        found += record->found ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_LE(archive.heldBytes(), budget);
}

TEST(HostileArchiveTest, AHeaderIsWeighedByItsDeclaredSizeBeforeItIsUnpacked)
{
    // A header padded with 4 MiB of zeros: a few KiB of LZMA that unpack to
    // a header of more than 4 MiB, which reads as the entries all the same.
    const qsizetype padding = qsizetype(4) << 20;
    QByteArray bytes = sevenZipWithPaddedHeader(libraryArchiveEntries(77, noiseLibraryGraphs()), padding);
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_LT(bytes.size(), 20000);
    const quint64 noBound = 0;
    struct Case
    {
        const char* name;
        quint64 memoryLimit;
        quint64 budget; // set before open
        bool opens;
        bool budgetExhausted;
        bool unpacksTheHeader;
    };
    const QList<Case> cases = {
        {"12 without a budget the header is unpacked", Ptv::Archive::SevenZipReader::DefaultMemoryLimit, noBound,
         true, false, true},
        {"13 a budget that holds the header", Ptv::Archive::SevenZipReader::DefaultMemoryLimit, quint64(8) << 20,
         true, false, true},
        {"14 a budget below the header's declared size", Ptv::Archive::SevenZipReader::DefaultMemoryLimit,
         quint64(1) << 20, false, true, false},
        {"15 a memory limit below the header's declared size", quint64(1) << 20, noBound, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device(&bytes);
        MVXARArchive archive(&device);
        Ptv::Archive::SevenZipReader& reader = archive.reader();
        reader.setMemoryLimit(c.memoryLimit);
        reader.setUnpackBudget(c.budget);
        ASSERT_EQ(archive.open(), c.opens);
        EXPECT_EQ(reader.isUnpackBudgetExhausted(), c.budgetExhausted);
        if (c.unpacksTheHeader) {
            EXPECT_GT(reader.unpackedBytes(), quint64(padding));
        } else {
            EXPECT_EQ(reader.unpackedBytes(), 0u); // refused before any of it was unpacked
        }
        if (c.budget != noBound) {
            EXPECT_LE(reader.unpackedBytes(), c.budget);
        }
        if (c.opens) {
            ASSERT_EQ(archive.getDocumentCount(), 1);
            MVXARDocument::AssemblyList assemblies;
            EXPECT_TRUE(archive.getDocument(0).readAssemblies(assemblies));
            EXPECT_EQ(assemblies.size(), 1);
        }
    }
}

TEST(HostileArchiveTest, TheReadersOwnBudgetRefusesAHeaderFarLargerThanItsArchive)
{
    // A header padded with 24 MiB of zeros packs into a few KiB: without a
    // budget of the caller's, the reader's own (64 times the archive and
    // 16 MiB) weighs it by its declared size and refuses it unpacked.
    QByteArray bytes = sevenZipWithPaddedHeader(libraryArchiveEntries(77, noiseLibraryGraphs()), qsizetype(24) << 20);
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_LT(bytes.size(), 100000);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    EXPECT_FALSE(reader.open());
    EXPECT_TRUE(reader.isUnpackBudgetExhausted());
    EXPECT_EQ(reader.unpackedBytes(), 0u);
    EXPECT_EQ(reader.unpackBudget(), Ptv::Archive::SevenZipReader::defaultHeaderBudget(quint64(bytes.size())));

    // A caller who wants no bound says so.
    QBuffer again(&bytes);
    Ptv::Archive::SevenZipReader unbounded(&again);
    unbounded.setUnpackBudget(UINT64_MAX);
    EXPECT_TRUE(unbounded.open());
    EXPECT_GT(unbounded.unpackedBytes(), quint64(24) << 20);
}

TEST(HostileArchiveTest, ADamagedSolidFolderIsUnpackedOnceForAllItsEntries)
{
    // One LZMA folder of 400 entries of about 1 KiB, every CRC wrong: each
    // read fails its check, and the folder's decoder keeps its place for
    // the next entry, in order or in reverse.
    Entries entries;
    for (int i = 0; i < 400; ++i)
        entries.append({QStringLiteral("e%1.xml").arg(i), ArchiveTestTools::packageXml(1024, i)});
    quint64 folderSize = 0;
    for (const auto& entry : entries)
        folderSize += quint64(entry.second.size());
    const Ptv::Archive::LzmaBlob::Options lzma;
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "in reverse" : "in order");
        for (const EntryCrcs crcs : {EntryCrcs::Wrong, EntryCrcs::Right}) {
            QByteArray bytes = solidSevenZip({entries}, &lzma, crcs);
            QBuffer device(&bytes);
            Ptv::Archive::SevenZipReader reader(&device);
            ASSERT_TRUE(reader.open());
            int read = 0;
            for (int k = 0; k < entries.size(); ++k) {
                const int i = reverse ? int(entries.size()) - 1 - k : k;
                QByteArray entry;
                if (reader.readEntry(quint32(i), entry)) {
                    EXPECT_EQ(entry, entries[i].second);
                    ++read;
                }
            }
            EXPECT_EQ(read, crcs == EntryCrcs::Right ? entries.size() : 0);
            EXPECT_FALSE(reader.isUnpackBudgetExhausted());
            EXPECT_EQ(reader.unpackedBytes(), folderSize);
        }
    }
}
