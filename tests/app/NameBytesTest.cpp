// Names are bytes: a package whose own name and folder hold bytes that are
// not UTF-8 (a lone 0xFF, 0xFE 0xFF, a lone continuation byte, an overlong
// form), given on the command line, is exported, archived and updated in
// place as one whose name is UTF-8 is. A reference the package file would
// have to hold with such bytes, which XML cannot hold, fails the save with
// that reason instead of naming another file.
#include "AppTestSupport.h"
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

        const ProgramRun archived = run("export \"$(printf '" + file + "')\" --output-path ../archives --build-archive");
        EXPECT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
        int archives = 0;
        for (const std::string& name : entriesOf(root + "/archives"))
            archives += name.rfind(c.name + "_", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".7z") == 0;
        EXPECT_EQ(archives, 1);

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
