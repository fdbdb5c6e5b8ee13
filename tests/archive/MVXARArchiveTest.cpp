/*
 * Builds small 7z archives in memory and checks how they are split into documents and what each
 * document yields when read. Entries pass through sevenZip into a byte array, a QBuffer serves
 * those bytes, and MVXARArchive reads from that device. The archive must be opened before its
 * documents can be fetched by index, and closing it drops them. Reads answer twice, with a bool
 * and with out parameters, so the tests check both what was delivered and what was reported as
 * failed.
 */
#include "archive/MVXARArchive.h"
#include "archive/MVXASMDocument.h"

#include "ArchiveTestTools.h"
#include "CompiledArchiveTestTools.h"
#include "support/RunOnStack.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace CompiledArchiveTestTools;
using Ptv::MVXDataControl::MVXARArchive;
using Ptv::MVXDataControl::MVXARDocument;
using Ptv::MVXDataControl::MVXASMDocument;

namespace {

const QString graphXml = QStringLiteral(
    "<graph pkgurl=\"pkg:///g\" label=\"G\"><inputs/><outputs/><mvxpresets/></graph>");

// An open archive over the entries, kept with its bytes.
struct OpenArchive
{
    // Members are initialised in the order they are declared, so bytes must stay above device and
    // device above archive, because each later member is given a pointer to the one before.
    // Destruction runs the other way and ends the archive first. The constructor does not open the
    // archive; every test calls open() itself to check its answer.
    explicit OpenArchive(const Entries& entries) : bytes(sevenZip(entries)), device(&bytes), archive(&device) {}
    QByteArray bytes;
    QBuffer device;
    MVXARArchive archive;
};

// Lists the ids in index order, so comparing whole lists also checks the order of documents. An
// archive that is closed or has no documents gives an empty list.
QStringList documentIds(MVXARArchive& archive)
{
    QStringList ids;
    for (int i = 0; i < archive.getDocumentCount(); ++i) {
        ids.append(archive.getDocument(static_cast<unsigned int>(i)).id());
    }
    return ids;
}

// The first half of each pair is the entry's path exactly as the archive spells it, not a path
// rebuilt from the document's id.
QStringList assemblyNames(const MVXARDocument::AssemblyList& assemblies)
{
    QStringList names;
    for (const auto& assembly : assemblies) {
        names.append(assembly.first);
    }
    return names;
}

// Takes a path without suffix and gives the two entries that make a readable assembly. Both carry
// the same uid and the same stem; a different uid or a missing half makes it a failure, which
// later tests build by hand.
Entries assembly(const QString& path, quint32 uid)
{
    return {{path + QStringLiteral(".mvxasm"), assemblyBytes(uid)},
            {path + QStringLiteral(".xml"), descriptionXml(uid, graphXml)}};
}

} // namespace

TEST(MVXARArchiveTest, DocumentsAreTheNumbersBelowTheContentRoots)
{
    struct Case
    {
        const char* name;
        Entries entries;
        QStringList ids;
    };
    // In the second case "7" is an entry with no folder of its own and "content//a" has an empty
    // folder name, so neither yields a document. In the third, "3" comes before "0" because its
    // entry comes first, not by number or by root. In the last, 01 and 1 are equal as numbers, and
    // the spelling met first becomes the id.
    const QList<Case> cases = {
        {"nothing below the roots", {{"readme.txt", "x"}, {"assemblies/x.mvxasm", "x"}}, {}},
        {"not numbers, or no folder",
         {{"assemblies/content/x/a.mvxasm", "x"}, {"assemblies/content/7", "x"}, {"assemblies/content//a", "x"}},
         {}},
        {"both roots, in order of appearance",
         {{"authoring/content/3/source.txt", "x"}, {"assemblies/content/0/a.txt", "x"}}, {"3", "0"}},
        {"01 and 1 are one document", {{"assemblies/content/01/a.txt", "x"}, {"assemblies/content/1/b.txt", "x"}},
         {"01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenArchive open(c.entries);
        ASSERT_TRUE(open.archive.open());
        EXPECT_EQ(documentIds(open.archive), c.ids);
        EXPECT_FALSE(open.archive.open()); // open twice: the documents stay
        EXPECT_EQ(documentIds(open.archive), c.ids);
        EXPECT_TRUE(open.archive.close());
        EXPECT_EQ(open.archive.getDocumentCount(), 0);
        // Only an open archive can be closed, so a second close answers false.
        EXPECT_FALSE(open.archive.close());
    }

    // QBuffer keeps a pointer to the byte array, so the junk needs a named variable that outlives
    // the device. A failed open must leave no documents behind.
    QByteArray junk("not an archive");
    QBuffer device(&junk);
    MVXARArchive archive(&device);
    EXPECT_FALSE(archive.open());
    EXPECT_EQ(archive.getDocumentCount(), 0);
}

TEST(MVXARArchiveTest, FileInformationComesFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wood.mvxar"));
    ASSERT_TRUE(writeBytes(path, sevenZip(assembly(QStringLiteral("assemblies/content/0/a"), 1))));
    // The test does not open the file itself: fileInfo() has to work from the file's name alone,
    // and open() receives a device that is still closed.
    QFile file(path);
    MVXARArchive fromDevice(&file);
    EXPECT_EQ(fromDevice.fileInfo().completeBaseName(), QStringLiteral("wood"));
    ASSERT_TRUE(fromDevice.open());
    MVXARArchive fromPath(path);
    EXPECT_EQ(fromPath.fileInfo().absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    ASSERT_TRUE(fromPath.open());
    // A buffer has no file name, so the archive over it has an empty file information.
    QBuffer buffer;
    EXPECT_TRUE(MVXARArchive(&buffer).fileInfo().filePath().isEmpty());
}

TEST(MVXARArchiveTest, AssembliesArePairedWithTheirDescriptions)
{
    Entries entries = assembly(QStringLiteral("assemblies/content/01/a"), 11);
    entries += assembly(QStringLiteral("assemblies/content/1/b"), 12);                // same document, other spelling
    entries += assembly(QStringLiteral("assemblies/content/01/sub/g"), 13);           // in a subfolder
    entries += Entries{{QStringLiteral("assemblies/content/01/G.MVXASM"), assemblyBytes(14)}}; // not an assembly
    entries += assembly(QStringLiteral("assemblies/content/2/other"), 15);             // another document
    OpenArchive open(entries);
    ASSERT_TRUE(open.archive.open());
    ASSERT_EQ(documentIds(open.archive), (QStringList{"01", "2"}));

    MVXARDocument::AssemblyList assemblies;
    QStringList failures;
    ASSERT_TRUE(open.archive.getDocument(0).readAssemblies(assemblies, &failures));
    // G.MVXASM has no description, so if its upper-case suffix counted it would be listed here
    // like any assembly that lacks one. An empty list shows that it was passed over.
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(assemblyNames(assemblies),
              (QStringList{"assemblies/content/01/a.mvxasm", "assemblies/content/1/b.mvxasm",
                           "assemblies/content/01/sub/g.mvxasm"}));
    ASSERT_EQ(assemblies.size(), 3);
    // Of an assembly its header is read, nothing more.
    EXPECT_EQ(assemblies[0].second->assembly, assemblyBytes(11).left(Ptv::MVXDataControl::MVXASMDocument::HeaderSize));
    EXPECT_EQ(assemblies[0].second->description.documentElement().attribute("asmuid"), "11");
}

// One bad assembly makes the whole call answer false, yet the good ones are still delivered and
// the bad ones are listed by path in entry order. The three causes are a missing description, a
// header uid of 3 against a described uid of 4, and XML whose root is not closed.
TEST(MVXARArchiveTest, AssembliesThatCannotBeReadAreNamedNotDropped)
{
    Entries entries = {{QStringLiteral("assemblies/content/0/lonely.mvxasm"), assemblyBytes(1)}};
    entries += assembly(QStringLiteral("assemblies/content/0/good"), 2);
    entries += Entries{{QStringLiteral("assemblies/content/0/mismatch.mvxasm"), assemblyBytes(3)},
                {QStringLiteral("assemblies/content/0/mismatch.xml"), descriptionXml(4, graphXml)},
                {QStringLiteral("assemblies/content/0/broken.mvxasm"), assemblyBytes(5)},
                {QStringLiteral("assemblies/content/0/broken.xml"), QByteArray("<mvxdescription asmuid=\"5\">")}};
    OpenArchive open(entries);
    ASSERT_TRUE(open.archive.open());
    MVXARDocument::AssemblyList assemblies;
    QStringList failures;
    EXPECT_FALSE(open.archive.getDocument(0).readAssemblies(assemblies, &failures));
    EXPECT_EQ(assemblyNames(assemblies), QStringList{"assemblies/content/0/good.mvxasm"});
    EXPECT_EQ(failures, (QStringList{"assemblies/content/0/lonely.mvxasm", "assemblies/content/0/mismatch.mvxasm",
                                     "assemblies/content/0/broken.mvxasm"}));
}

TEST(MVXARArchiveTest, MetadataDictionaryNamesEntriesOfTheDocument)
{
    struct Case
    {
        const char* name;
        QByteArray json;
        bool result;
        QStringList records; // key=path:found:data
    };
    // The first case expects "license" before "thumbnail" although the JSON text has them the
    // other way round: records are ordered by key. A value that is not a string, such as 3, still
    // gives a record, with an empty path and found unset. An empty key gives none, and an array
    // counts as a readable dictionary without records; only text that is not JSON fails.
    const QList<Case> cases = {
        {"found and missing", R"({"thumbnail": "images/thumb.png", "license": "license.txt"})", true,
         {"license=license.txt:0:", "thumbnail=images/thumb.png:1:png"}},
        {"an array", "[1, 2]", true, {}},
        {"an empty key only", R"({"": "images/thumb.png"})", true, {}},
        {"a number", R"({"n": 3})", true, {"n=:0:"}},
        {"not JSON", "{thumbnail", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The metadata.json in the subfolder is a decoy: its key "other" is in none of the
        // expected lists, so only the one directly in the document's folder may be read.
        OpenArchive open({{"assemblies/content/0/metadata.json", c.json},
                          {"assemblies/content/0/images/thumb.png", "png"},
                          {"assemblies/content/0/sub/metadata.json", R"({"other": "x"})"}});
        ASSERT_TRUE(open.archive.open());
        MVXARDocument::MetadataDict dict;
        EXPECT_EQ(open.archive.getDocument(0).readMetadataDict(dict), c.result);
        QStringList records;
        if (dict) {
            for (const auto& record : *dict) {
                records.append(QStringLiteral("%1=%2:%3:%4")
                                   .arg(record->key, record->path)
                                   .arg(record->found ? 1 : 0)
                                   .arg(QString::fromLatin1(record->data)));
            }
        }
        EXPECT_EQ(records, c.records);
        // Without records the dictionary stays a null pointer and is not an empty list, so callers
        // have to test it before they loop.
        EXPECT_EQ(dict == nullptr, c.records.isEmpty());
    }

    // A document with neither assemblies nor dictionary reads as empty.
    OpenArchive authoring(Entries{{"authoring/content/3/notes.txt", "x"}});
    ASSERT_TRUE(authoring.archive.open());
    MVXARDocument::AssemblyList assemblies;
    MVXARDocument::MetadataDict dict;
    EXPECT_TRUE(authoring.archive.getDocument(0).readAssemblies(assemblies));
    EXPECT_TRUE(authoring.archive.getDocument(0).readMetadataDict(dict));
    EXPECT_TRUE(assemblies.isEmpty());
    EXPECT_EQ(dict, nullptr);
}

TEST(MVXARArchiveTest, DescriptionOnlyDocumentsAndSourcePackages)
{
    // The first two XML entries must be passed over, deep.xml because it lies in a subfolder and
    // notes.xml because of its root element. That leaves lib.xml with uid 2, although it comes
    // last.
    OpenArchive open({{"assemblies/content/0/sub/deep.xml", descriptionXml(1, graphXml)},
                      {"assemblies/content/0/notes.xml", "<notes/>"},
                      {"assemblies/content/0/lib.xml", descriptionXml(2, graphXml)},
                      {"assemblies/content/0/lib.mvx", "<package/>"},
                      {"assemblies/content/0/bad.mvx", "<package>"}});
    ASSERT_TRUE(open.archive.open());
    const auto description = open.archive.getDocument(0).findDescription();
    ASSERT_NE(description, nullptr);
    // There is no compiled file in this archive, so the document found carries a description and
    // no assembly bytes.
    EXPECT_TRUE(description->assembly.isEmpty());
    EXPECT_EQ(description->description.documentElement().attribute("asmuid"), "2");
    QList<QPair<QString, QDomDocument>> packages;
    // Unlike a bad assembly, a package that does not parse is left out without turning the result
    // false: bad.mvx is simply absent.
    ASSERT_TRUE(open.archive.getDocument(0).readSourcePackages(packages));
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(packages[0].first, QStringLiteral("assemblies/content/0/lib.mvx"));
}

TEST(MVXARArchiveTest, AssemblyHeaderMustMatchItsDescription)
{
    // The header is 16 bytes: four of magic, eight of filler and the uid with its low byte first,
    // so 39 30 00 00 is 0x3039, or 12345. The explicit length 4 is needed because the literal
    // would otherwise end at its first zero byte.
    const QByteArray header = QByteArray("MVAM") + QByteArray(8, '\x7f') + QByteArray("\x39\x30\x00\x00", 4);
    struct Case
    {
        const char* name;
        QByteArray assembly;
        QString uidAttribute;
        bool matches;
    };
    // The attribute has to be the uid in plain decimal. 0x3039 equals 12345 but is refused, as is
    // a number with anything after it. The magic is compared with case, and a header one byte
    // short does not match even with the right magic.
    const QList<Case> cases = {
        {"12345", header, "asmuid=\"12345\"", true},
        {"hexadecimal", header, "asmuid=\"0x3039\"", false},
        {"trailing letter", header, "asmuid=\"12345x\"", false},
        {"missing", header, "", false},
        {"lower-case magic", QByteArray("mvam") + header.mid(4), "asmuid=\"12345\"", false},
        {"15 bytes", header.left(15), "asmuid=\"12345\"", false},
    };
    for (const Case& c : cases) {
        QDomDocument description;
        ASSERT_TRUE(description.setContent(QStringLiteral("<mvxdescription %1/>").arg(c.uidAttribute)));
        EXPECT_EQ(Ptv::MVXDataControl::checkAssemblyDescription(MVXASMDocument(c.assembly, description)), c.matches)
            << c.name;
    }
    // Here the uid agrees and only the name of the root element is wrong, which is enough to
    // refuse the description.
    QDomDocument other;
    ASSERT_TRUE(other.setContent(QStringLiteral("<description asmuid=\"12345\"/>")));
    EXPECT_FALSE(Ptv::MVXDataControl::checkAssemblyDescription(MVXASMDocument(header, other)));
}

// A description or a package whose elements nest past what a DOM may hold
// counts as one that cannot be read; reading it does not go a stack frame
// per level.
TEST(MVXARArchiveTest, DocumentsNestedTooDeepCannotBeRead)
{
    const int depth = 5000;
    const QByteArray deep = QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    QByteArray deepDescription = descriptionXml(2, graphXml);
    // The nesting goes in before the last closing tag, so the XML stays well-formed and keeps its
    // matching uid 2. Depth is then the only reason left for the reading to fail.
    deepDescription.insert(deepDescription.lastIndexOf("</mvxdescription>"), deep);
    Entries entries = {{QStringLiteral("assemblies/content/0/deep.mvxasm"), assemblyBytes(2)},
                       {QStringLiteral("assemblies/content/0/deep.xml"), deepDescription},
                       {QStringLiteral("assemblies/content/0/lib.mvx"), QByteArray("<package>") + deep + "</package>"},
                       {QStringLiteral("assemblies/content/0/ok.mvx"), QByteArray("<package/>")}};
    OpenArchive open(entries);
    ASSERT_TRUE(open.archive.open());
    MVXARDocument::AssemblyList assemblies;
    QStringList failures;
    QList<QPair<QString, QDomDocument>> packages;
    std::shared_ptr<MVXASMDocument> description;
    // Both flags start as the opposite of what is expected, so the checks below fail if the calls
    // were not made.
    bool assembliesRead = true;
    bool packagesRead = false;
    // On a small stack a reader that recursed once per level would run out within 5000 levels. The
    // results are declared outside the lambda so that they can be checked after it has returned.
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        const MVXARDocument& document = open.archive.getDocument(0);
        assembliesRead = document.readAssemblies(assemblies, &failures);
        description = document.findDescription();
        packagesRead = document.readSourcePackages(packages);
    }));
    EXPECT_FALSE(assembliesRead);
    EXPECT_TRUE(assemblies.isEmpty());
    EXPECT_EQ(failures, QStringList{"assemblies/content/0/deep.mvxasm"});
    // deep.xml is the only description in the document, so once it is refused there is none to
    // find.
    EXPECT_EQ(description, nullptr);
    EXPECT_TRUE(packagesRead);
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(packages[0].first, QStringLiteral("assemblies/content/0/ok.mvx"));
}
