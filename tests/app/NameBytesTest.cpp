// Names are bytes: a package whose own name and folder hold bytes that are
// not UTF-8 (a lone 0xFF, 0xFE 0xFF, a lone continuation byte, an overlong
// form), given on the command line, is exported, updated in place and merged
// into as one whose name is UTF-8 is. A reference the package file would
// have to hold with such bytes, which XML cannot hold, fails the save with
// that reason instead of naming another file; so does an archive entry,
// whose name is UTF-16. Messages name such bytes "\xFF", each its own.
#include "AppTestSupport.h"
#include "../archive/ArchiveTestTools.h"
#include "core/FileTree.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

using namespace AppTest;

namespace {

bool writeBytes(const std::string& path, const QString& text)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos)
            break;
    }
    std::ofstream out(path, std::ios::binary);
    const QByteArray bytes = text.toUtf8();
    out.write(bytes.constData(), bytes.size());
    return bool(out.flush());
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
    }
    return names;
}

/// The argument of a shell's printf that makes the bytes ("\377").
std::string printfText(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", unsigned(static_cast<unsigned char>(c)));
        text += octal;
    }
    return text;
}

/// Runs the program through /bin/sh in the folder the bytes name, with the
/// script's words after "$0" (QProcess would encode raw bytes lossily).
ProgramRun runInFolder(const QString& anchor, const std::string& folder, const std::string& script)
{
    return runKestrune({"-c", QString::fromStdString("cd \"$(printf '" + printfText(folder) + "')\" && exec \"$0\" "
                                                     + script),
                        AppTest::kestruneProgram()},
                       anchor, QStringLiteral("/bin/sh"));
}

/// The shell word that makes the bytes.
std::string word(const std::string& bytes)
{
    return "\"$(printf '" + printfText(bytes) + "')\"";
}

} // namespace

TEST(NameBytes, APackageNamedByAnyBytesIsExportedArchivedAndUpdated)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool utf8;
    };
    const std::vector<Case> cases{
        {"a lone 0xFF", "m\xff", false},
        {"0xFE 0xFF", "m\xfe\xff", false},
        {"a lone continuation byte", "m\x80", false},
        {"an overlong form of '/'", "m\xc0\xaf", false},
        {"a name that is UTF-8", "m\xc3\xa9", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The package's folder and its own name hold the bytes; what it
        // names lies below its folder, named in the file as plain text.
        const std::string folder = root + "/" + c.name + "d";
        ASSERT_TRUE(writeBytes(folder + "/lib/noise.mvx", packageXml("noise")));
        ASSERT_TRUE(writeBytes(folder + "/textures/planks.png", "planks"));
        ASSERT_TRUE(writeBytes(folder + "/" + c.name + ".mvx",
                               packageXml("top", {{"lib/noise.mvx", 31}}, {{"planks", "textures/planks.png", ""}})));
        const std::string file = printfText(c.name + ".mvx");
        const auto run = [&](const std::string& script) {
            return runKestrune({"-c", QString::fromStdString("cd \"$(printf '" + printfText(folder) + "')\" && exec \"$0\" "
                                                             + script),
                                AppTest::kestruneProgram()},
                               dir.path(), QStringLiteral("/bin/sh"));
        };

        const ProgramRun exported = run("export \"$(printf '" + file + "')\" --output-path ../out");
        EXPECT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
        const std::string copy = root + "/out/" + c.name;
        EXPECT_TRUE(isFile(copy + "/" + c.name + ".mvx"));
        EXPECT_EQ(readBytes(copy + "/dependencies/planks.png"), "planks");
        EXPECT_TRUE(isFile(copy + "/dependencies/noise.mvx"));

        // An archive entry's name is UTF-16, which such bytes have no form
        // in (see AnArchiveEntryHoldsANameAReaderRestoresOrIsRefused).
        const ProgramRun archived = run("export \"$(printf '" + file + "')\" --output-path ../archives --build-archive");
        EXPECT_EQ(archived.exitCode, c.utf8 ? 0 : 1) << ::testing::PrintToString(archived);
        int archives = 0;
        for (const std::string& name : entriesOf(root + "/archives"))
            archives += name.rfind(c.name + "_", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".7z") == 0;
        EXPECT_EQ(archives, c.utf8 ? 1 : 0);

        const std::string before = readBytes(folder + "/" + c.name + ".mvx");
        const ProgramRun updated =
            run("update \"$(printf '" + file + "')\" --output-path . --output-name '{inputName}'");
        EXPECT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
        const std::string after = readBytes(folder + "/" + c.name + ".mvx");
        EXPECT_NE(after.find("<filename v=\"lib/noise.mvx\"/>"), std::string::npos) << after;
        EXPECT_EQ(entriesOf(folder).size(), 3u) << "nothing left beside the package";

        // Saved elsewhere, the reference goes through the folder's name.
        const ProgramRun elsewhere =
            run("update \"$(printf '" + file + "')\" --output-path ../plain --output-name top");
        const std::string saved = readBytes(root + "/plain/top.mvx");
        if (c.utf8) {
            EXPECT_EQ(elsewhere.exitCode, 0) << ::testing::PrintToString(elsewhere);
            EXPECT_NE(saved.find("<filename v=\"../" + c.name + "d/lib/noise.mvx\"/>"), std::string::npos) << saved;
        } else {
            EXPECT_EQ(elsewhere.exitCode, 1) << ::testing::PrintToString(elsewhere);
            EXPECT_TRUE(elsewhere.err.contains("whose name holds bytes that are not UTF-8, which a package file cannot hold"))
                << ::testing::PrintToString(elsewhere);
            EXPECT_TRUE(saved.empty()) << saved;
        }
        ::unlink((root + "/plain/top.mvx").c_str());
    }
    // Qt's own removal would look for other names.
    std::string reason;
    EXPECT_TRUE(Ptv::Core::FileTree::remove(root, reason)) << reason;
}

TEST(NameBytes, AnEditIsMergedFromAFolderWhoseNameHoldsSuchBytes)
{
    // The copy of the edited package that becomes the output holds the
    // references with the folder's bytes; the output, in that folder, names
    // them as plain relative text.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string folder = root + "/d\xff";
    ASSERT_TRUE(writeBytes(folder + "/lib/noise.mvx", packageXml("noise")));
    ASSERT_TRUE(writeBytes(folder + "/pl.png", "planks"));
    ASSERT_TRUE(writeBytes(folder + "/m.mvx", packageXml("top", {{"lib/noise.mvx", 31}}, {{"planks", "pl.png", ""}})));
    ASSERT_TRUE(writeBytes(folder + "/other/o.mvx", packageXml("other")));
    for (const std::string output : {"new", "other"}) {
        SCOPED_TRACE(output);
        const ProgramRun merged = runInFolder(dir.path(), folder, "edit m.mvx --output-path " + output + " --output-name o --output-merge");
        EXPECT_EQ(merged.exitCode, 0) << ::testing::PrintToString(merged);
        const std::string saved = readBytes(folder + "/" + output + "/o.mvx");
        EXPECT_NE(saved.find("<identifier v=\"top\"/>"), std::string::npos) << saved;
        // An output that is there is merged into, never replaced.
        if (output == std::string("other")) {
            EXPECT_NE(saved.find("<identifier v=\"other\"/>"), std::string::npos) << saved;
        }
        EXPECT_NE(saved.find("<filename v=\"../lib/noise.mvx\"/>"), std::string::npos) << saved;
    }
    // Into a plain folder the reference would have to name the folder's
    // bytes, which the package file cannot hold: refused, with that cause.
    const ProgramRun refused = runInFolder(dir.path(), folder, "edit m.mvx --output-path ../plain --output-name o --output-merge");
    EXPECT_EQ(refused.exitCode, 1) << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains("names the file ../d\\xFF/lib/noise.mvx, whose name holds bytes that are not UTF-8"))
        << ::testing::PrintToString(refused);
    EXPECT_FALSE(isFile(root + "/plain/o.mvx"));
    std::string reason;
    EXPECT_TRUE(Ptv::Core::FileTree::remove(root, reason)) << reason;
}

TEST(NameBytes, AnArchiveEntryHoldsANameAReaderRestoresOrIsRefused)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool held;
    };
    const std::vector<Case> cases{
        {"a lone 0xFF", "m\xff", false},
        {"a lone continuation byte", "m\x80", false},
        {"an encoded surrogate", "m\xed\xb2\x80", false},
        {"U+FFFD", "m\xef\xbf\xbd", true},
        {"NFC", "m\xc3\xa9", true},
        {"NFD", "me\xcc\x81", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = root + "/" + std::to_string(&c - cases.data());
        ASSERT_TRUE(writeBytes(folder + "/" + c.name + ".mvx", packageXml("top")));
        ASSERT_TRUE(writeBytes(folder + "/archives/earlier.7z", "earlier"));
        const ProgramRun archived =
            runInFolder(dir.path(), folder, "export " + word(c.name + ".mvx") + " --output-path archives --build-archive");
        std::vector<std::string> names = entriesOf(folder + "/archives");
        EXPECT_EQ(readBytes(folder + "/archives/earlier.7z"), "earlier");
        if (!c.held) {
            // Refused with the reason, and nothing written beside the
            // earlier archive.
            EXPECT_EQ(archived.exitCode, 1) << ::testing::PrintToString(archived);
            EXPECT_TRUE(archived.err.contains("holds bytes that are not UTF-8, which a 7z archive cannot hold"))
                << ::testing::PrintToString(archived);
            EXPECT_EQ(names, std::vector<std::string>{"earlier.7z"});
            continue;
        }
        EXPECT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
        ASSERT_EQ(names.size(), 2u);
        const std::string archive = folder + "/archives/" + (names[0] == "earlier.7z" ? names[1] : names[0]);
        // libarchive, the peer, names the entry as written (in the one
        // normal form it reads names in); the program's own reader finds it
        // by the very name.
        QList<ArchiveTestTools::ReadEntry> entries;
        QString error;
        ASSERT_TRUE(ArchiveTestTools::readWithLibarchive(QString::fromStdString(archive), entries, &error)) << error.toStdString();
        const QString entryName = QString::fromStdString(c.name + "/" + c.name + ".mvx");
        QStringList read;
        QByteArray package;
        for (const ArchiveTestTools::ReadEntry& entry : std::as_const(entries)) {
            read.append(entry.path);
            if (entry.path == entryName.normalized(QString::NormalizationForm_C))
                package = entry.bytes;
        }
        EXPECT_TRUE(package.contains("<identifier v=\"top\"/>")) << read.join(u'|').toStdString();
        ArchiveTestTools::expectEntriesReadBack(ArchiveTestTools::readFile(QString::fromStdString(archive)),
                                                {{entryName, package, false}}, false);
    }
    std::string reason;
    EXPECT_TRUE(Ptv::Core::FileTree::remove(root, reason)) << reason;
}

TEST(NameBytes, MessagesNameEachSuchByteApart)
{
    // Two inputs whose names differ only in a byte that is not UTF-8, with
    // one output name: the second is refused, and the messages name each
    // input as its own, as the XML writer's refusals write such a byte.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(writeBytes(root + "/in/m\xff.mvx", packageXml("first")));
    ASSERT_TRUE(writeBytes(root + "/in/m\xfe.mvx", packageXml("second")));
    const ProgramRun run = runInFolder(dir.path(), root + "/in",
                                       "update " + word("m\xff.mvx") + " " + word("m\xfe.mvx") + " --output-name same");
    EXPECT_TRUE(run.err.contains("m\\xFF.mvx")) << ::testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains("Skipping m\\xFE.mvx")) << ::testing::PrintToString(run);
    EXPECT_FALSE(run.err.contains("m?.mvx")) << ::testing::PrintToString(run);
    // A missing input is named so too.
    const ProgramRun missing = runInFolder(dir.path(), root + "/in", "update " + word("m\xfd.mvx"));
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("m\\xFD.mvx")) << ::testing::PrintToString(missing);
    std::string reason;
    EXPECT_TRUE(Ptv::Core::FileTree::remove(root, reason)) << reason;
}

// An archive into a folder whose name is not UTF-8, where an archive of the
// same name (of the same second) is there already, takes the next free
// name, as it does in any other folder.
TEST(NameBytes, AnArchiveIntoAFolderNamedByOtherBytesTakesTheNextFreeName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(writeBytes(root + "/m.mvx", packageXml("m")));
    const std::string folder = root + "/o\xff";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // Taken: the names of the seconds the run may start its archive in.
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = -1; second <= 30; ++second) {
        const std::string name = "m_" + now.addSecs(second).toString(QStringLiteral("yyyy_MM_dd_hh-mm-ss")).toStdString();
        ASSERT_TRUE(writeBytes(folder + "/" + name + ".7z", "taken"));
    }
    std::unique_ptr<QProcess> process = startKestrune(
        {"export", "m.mvx", "--output-path", bytesArgument("o\xff"), "--build-archive"}, dir.path());
    const ProgramRun archived = finishKestrune(*process, 120);
    EXPECT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
    int next = 0;
    for (const std::string& name : entriesOf(folder))
        next += name.size() > 5 && name.compare(name.size() - 5, 5, "_2.7z") == 0;
    EXPECT_EQ(next, 1) << "the archive did not take the next free name";
}
