// The module saver on the renderer SDK stand-in: saving a module through
// its working folder and the passes, the working folder's name and
// removal, failures that leave the target as it was, the element export's
// codes, and the naming and backup helpers.
#include "../../MDLFixtures.h"
#include "../../SaverTestFiles.h"

#include "core/FileDoor.h"
#include "iray/modules/MDLFiles.h"
#include "iray/modules/VisitorBase.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/modules/saver/ModuleTextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <stdexcept>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/MdlResourceReferences.h"
#include "platform/rsdk/Resources.h"
#include "platform/rsdk/Scene.h"
#include "platform/rsdk/Values.h"
#include "support/FileDoorTools.h"

using namespace Ptv::IRay;
using SaverTest::readAll;
using SaverTest::writeFile;
using Lines = std::vector<std::string>;

extern char** environ;

namespace {

const char* const SavedModuleSource = "mdl 1.7;\n"
                                      "import ::anno::*;\n"
                                      "import ::tex::*;\n"
                                      "export float tint(\n"
                                      "    texture_2d t = texture_2d(\"tex/a.png\", ::tex::gamma_default)\n"
                                      "    [[\n"
                                      "        ::anno::description(\"\")\n"
                                      "    ]]\n"
                                      ") = 0.0;\n";


/// A material and a function whose defaults name light profiles, a
/// texture and a BSDF measurement.
const char* const LitModuleSource = "mdl 1.7;\n"
                                    "import ::tex::*;\n"
                                    "export material lit(\n"
                                    "    light_profile p = light_profile(\"lp/a.ies\"),\n"
                                    "    texture_2d t = texture_2d(\"tex/t.png\", ::tex::gamma_default),\n"
                                    "    bsdf_measurement b = bsdf_measurement(\"m/b.mbsdf\"),\n"
                                    "    light_profile n = light_profile()\n"
                                    ") = material();\n"
                                    "export float f(light_profile q = light_profile(\"lp/c.ies\")) = 0.0;\n";

/// Records the hooks it is called with: the hook, then the file name of the
/// element ("-" for none), or "value" for the value hooks.
class RecordingVisitor final : public VisitorBase
{
public:
    void visitTextureValue(const rsdk::IValue_texture* value) override { add("texture value", value); }
    void visitTexture(const rsdk::ITexture* element) override
    {
        calls.push_back(std::string("texture ") + (element ? "element" : "-"));
    }
    void visitLightProfileValue(const rsdk::IValue_light_profile* value) override { add("profile value", value); }
    void visitLightProfile(const rsdk::ILightprofile* element) override
    {
        addFile("profile", element ? element->get_filename() : nullptr);
    }
    void visitBsdfMeasurementValue(const rsdk::IValue_bsdf_measurement* value) override
    {
        add("measurement value", value);
    }
    void visitBsdfMeasurement(const rsdk::IBsdf_measurement* element) override
    {
        addFile("measurement", element ? element->get_filename() : nullptr);
    }

    std::vector<std::string> calls;

private:
    void add(const std::string& hook, const void* value) { calls.push_back(hook + (value ? "" : " -")); }
    void addFile(const std::string& hook, const char* file)
    {
        calls.push_back(hook + " " + (file ? QFileInfo(QString::fromUtf8(file)).fileName().toStdString() : "-"));
    }
};

/// The contents of the light-profile and BSDF-measurement files of a
/// module's resource list, in its order ("-" for one without file).
class ResourceContents final : public VisitorBase
{
public:
    ResourceContents() { visitLightProfiles = visitBsdfMeasurements = true; }
    void visitLightProfile(const rsdk::ILightprofile* element) override
    {
        add(element ? element->get_filename() : nullptr);
    }
    void visitBsdfMeasurement(const rsdk::IBsdf_measurement* element) override
    {
        add(element ? element->get_filename() : nullptr);
    }

    std::vector<std::string> contents;

private:
    void add(const char* file) { contents.push_back(file ? readAll(QString::fromUtf8(file)) : "-"); }
};

class MDLModuleSaverTest : public RendererTest::MDLFixture
{
protected:
    QString out(const QString& relative) const { return QDir(m_target.path()).filePath(relative); }
    MDLModule::SPtr savedModule()
    {
        // Resources of the module are looked up beside it.
        m_folder.write("saved/tex/a.png", "PNG");
        return importModule("saved/m.mdl", SavedModuleSource);
    }

    MDLModule::SPtr litModule()
    {
        m_folder.write("lit/lp/a.ies", "A");
        m_folder.write("lit/lp/c.ies", "C");
        m_folder.write("lit/m/b.mbsdf", "B");
        m_folder.write("lit/tex/t.png", "T");
        return importModule("lit/m.mdl", LitModuleSource);
    }

    QTemporaryDir m_target;
};

} // namespace

TEST_F(MDLModuleSaverTest, SaveWritesTheRewrittenModuleAndItsTextures)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    MDLModuleSaver saver(&context(), true);
    ASSERT_TRUE(saver.save(module, out("out/m.mdl").toStdString()));
    const std::string text = readAll(out("out/m.mdl"));
    EXPECT_EQ(text, "mdl 1.7;\n"
                    "import ::anno::*;\n"
                    "import ::tex::*;\n"
                    "export float tint(\n"
                    "    texture_2d t = texture_2d(\"./m/a.png\", ::tex::gamma_default)\n"
                    ") = 0.0;\n");
    EXPECT_EQ(readAll(out("out/m/a.png")), "PNG");
    // The working folder is gone; the module's own files stay.
    EXPECT_EQ(QDir(out("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"m", "m.mdl"}));
    EXPECT_EQ(readAll(QString::fromStdString(m_folder.filePath("saved/tex/a.png"))), "PNG");
}

// A texture that cannot be written beside the module (here: past a
// file-size limit) fails the save; the module is not saved naming a file
// that is not there. Without the limit the same save goes through.
TEST_F(MDLModuleSaverTest, AModuleWhoseTextureCannotBeCopiedIsNotSaved)
{
    const std::string texture(64 * 1024, 'P');
    m_folder.write("big/tex/a.png", texture);
    const auto module = importModule("big/m.mdl", SavedModuleSource);
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    {
        const TestSupport::FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(MDLModuleSaver(&context(), true).save(module, out("out/m.mdl").toStdString()));
    }
    EXPECT_FALSE(QFileInfo::exists(out("out")));
    ASSERT_TRUE(MDLModuleSaver(&context(), true).save(module, out("out/m.mdl").toStdString()));
    EXPECT_NE(readAll(out("out/m.mdl")).find("texture_2d(\"./m/a.png\""), std::string::npos);
    EXPECT_EQ(readAll(out("out/m/a.png")), texture);
}

// A step past the export that cannot be done fails the save with its
// reason, and the module saved before stays with its files: a texture from
// outside the module's folder that the texture pass cannot copy, a light
// profile from outside that the export cannot copy beside the module (each
// past a file-size limit, as on a full disk), a package module to embed
// whose source went or became a folder since it was loaded.
TEST_F(MDLModuleSaverTest, AStepThatCannotBeDoneFailsTheSaveAndKeepsTheModuleSavedBefore)
{
    const std::string big(64 * 1024, 'B');
    const std::string outside = m_folder.filePath("outside");
    m_folder.write("outside/big.png", big);
    m_folder.write("outside/big.ies", big);
    const auto writePackage = [this] { m_folder.write("ptv/pkg.mdl", "mdl 1.7;\nexport float f(float x)\n= x;\n"); };
    writePackage();
    const std::string package = m_folder.filePath("ptv/pkg.mdl");
    struct Case
    {
        const char* name;
        std::string source;
        bool embed;
        bool limit;
        std::function<void()> breakIt;
        std::string reason;
    };
    const Case cases[] = {
        {"texture", "mdl 1.7;\nexport float tint(texture_2d t = texture_2d(\"" + outside + "/big.png\")) = 0.0;\n",
         false, true, [] {}, "MoveTextures: cannot copy the texture '" + outside + "/big.png'"},
        {"profile",
         "mdl 1.7;\nexport material lit(light_profile p = light_profile(\"../outside/big.ies\")) = material();\n",
         false, true, [] {}, "cannot copy '" + outside + "/big.ies'"},
        {"package_removed", "mdl 1.7;\nimport ::ptv::pkg::*;\nexport float g(float v = 1.0)\n= ::ptv::pkg::f(v);\n",
         true, false, [&package] { ASSERT_TRUE(QFile::remove(QString::fromStdString(package))); },
         "EmbedImports: cannot read the imported module 'mdl::ptv::pkg'"},
        {"package_folder", "mdl 1.7;\nimport ::ptv::pkg::*;\nexport float g(float v = 1.0)\n= ::ptv::pkg::f(v);\n",
         true, false,
         [&package] {
             ASSERT_TRUE(QFile::remove(QString::fromStdString(package)));
             ASSERT_TRUE(QDir().mkpath(QString::fromStdString(package)));
         },
         "EmbedImports: cannot read the imported module 'mdl::ptv::pkg'"},
    };
    // Every entry below the folder with the bytes of each file.
    const auto snapshot = [](const QString& folder) {
        std::map<std::string, std::string> entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries[QDir(folder).relativeFilePath(path).toStdString()] =
                QFileInfo(path).isFile() ? readAll(path) : std::string("<folder>");
        }
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!QFileInfo(QString::fromStdString(package)).isFile())
            writePackage();
        const auto module = importModule(std::string("failing_") + c.name + "/m.mdl", c.source);
        ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
        const QString target = out(QString::fromLatin1(c.name) + "/m.mdl");
        ASSERT_TRUE(MDLModuleSaver(&context(), c.embed).save(module, target.toStdString()))
            << ::testing::PrintToString(m_sink->texts());
        const auto before = snapshot(out(c.name));
        ASSERT_EQ(before.count("m.mdl"), 1u);
        c.breakIt();
        m_sink->clear();
        bool saved = true;
        {
            std::optional<TestSupport::FileSizeLimit> limit;
            if (c.limit)
                limit.emplace(16 * 1024);
            saved = MDLModuleSaver(&context(), c.embed).save(module, target.toStdString());
        }
        EXPECT_FALSE(saved);
        const auto texts = m_sink->texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&c](const std::string& text) { return text.find(c.reason) != std::string::npos; }))
            << ::testing::PrintToString(texts);
        EXPECT_EQ(snapshot(out(c.name)), before);
    }
}

// However the source spaces a texture's constructor, its parenthesis and
// its path (blanks, tabs, line breaks, comments), the texture comes along
// beside the saved module and the saved module names it there: also when
// another reference to the same file, written plainly, has the texture
// moved into the module's folder.
TEST_F(MDLModuleSaverTest, TexturesWrittenAcrossBlanksLinesAndCommentsComeAlong)
{
    struct Case
    {
        const char* name;
        const char* call;
    };
    const Case cases[] = {
        {"blank", "texture_2d( \"tex/a.png\", ::tex::gamma_default)"},
        {"tab", "texture_2d(\t\"tex/a.png\", ::tex::gamma_default)"},
        {"newline", "texture_2d(\n        \"tex/a.png\", ::tex::gamma_default)"},
        {"before", "texture_2d\n    (\"tex/a.png\", ::tex::gamma_default)"},
        {"comments", "texture_2d /* the map */ ( // its file\n        \"tex/a.png\", ::tex::gamma_default)"},
        {"named", "texture_2d(name: \"tex/a.png\", gamma: ::tex::gamma_default)"},
        {"gamma_first", "texture_2d(gamma: ::tex::gamma_default, name: \"tex/a.png\")"},
        {"selector_first", "texture_2d(selector: \"R\", name: \"tex/a.png\")"},
        {"selector_after", "texture_2d(name: \"tex/a.png\", selector: \"R\")"},
        {"parenthesized", "texture_2d(( \"tex/a.png\"), ::tex::gamma_default)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("spaced_") + c.name;
        m_folder.write(folder + "/tex/a.png", "PNG");
        for (const bool plainToo : {false, true}) {
            SCOPED_TRACE(plainToo ? "with a plain reference" : "alone");
            const std::string name = plainToo ? "both.mdl" : "m.mdl";
            const auto module = importModule(
                folder + "/" + name,
                std::string("mdl 1.7;\n"
                            "import ::tex::*;\n"
                            "export float tint(\n")
                    + (plainToo ? "    texture_2d s = texture_2d(\"tex/a.png\", ::tex::gamma_default),\n" : "")
                    + "    texture_2d t = " + c.call + "\n) = 0.0;\n");
            ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
            for (const bool embed : {false, true}) {
                SCOPED_TRACE(embed ? "embedding" : "plain");
                const QString saved = out(QString::fromStdString(folder + "/" + name + (embed ? "/e/m.mdl" : "/p/m.mdl")));
                ASSERT_TRUE(MDLModuleSaver(&context(), embed).save(module, saved.toStdString()));
                const std::string text = readAll(saved);
                const auto references = Ptv::Platform::MdlResourceReferences::find(text);
                ASSERT_EQ(references.size(), plainToo ? 2u : 1u) << text;
                for (const auto& reference : references) {
                    EXPECT_TRUE(QFileInfo(QFileInfo(saved).dir().filePath(QString::fromStdString(reference.path))).isFile())
                        << reference.path << " is not beside the saved module";
                    EXPECT_EQ(reference.path, "./m/a.png") << text;
                }
                EXPECT_EQ(readAll(QFileInfo(saved).dir().filePath("m/a.png")), "PNG");
                EXPECT_EQ(QFileInfo(saved).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          (QStringList{"m", "m.mdl"}));
            }
        }
    }
}

// A module saved before keeps its textures in the folder named after it; a
// new texture of the same name beside it comes along under another name,
// and neither takes the other's place.
TEST_F(MDLModuleSaverTest, ATextureOfTheNameOfOneInTheModulesFolderKeepsBoth)
{
    m_folder.write("again/m/a.png", "INNER");
    m_folder.write("again/a.png", "OUTER");
    const auto module = importModule("again/m.mdl", "mdl 1.7;\n"
                                                    "import ::tex::*;\n"
                                                    "export float tint(\n"
                                                    "    texture_2d t = texture_2d(\"a.png\"),\n"
                                                    "    texture_2d u = texture_2d(\"m/a.png\")\n"
                                                    ") = 0.0;\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    const QString saved = out("again/m.mdl");
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, saved.toStdString()));
    const std::string text = readAll(saved);
    std::vector<std::string> contents;
    for (const auto& reference : Ptv::Platform::MdlResourceReferences::find(text))
        contents.push_back(readAll(QFileInfo(saved).dir().filePath(QString::fromStdString(reference.path))));
    EXPECT_EQ(contents, (std::vector<std::string>{"OUTER", "INNER"})) << text;
}

TEST_F(MDLModuleSaverTest, SaveEmbedsThePackageModulesTheModuleImports)
{
    m_folder.write("ptv/pkg.mdl", "mdl 1.7;\nexport float f(float x)\n= x;\nexport float unused()\n= 0.0;\n");
    const auto module = importModule("root.mdl", "mdl 1.6;\n"
                                                 "import ::anno::*;\n"
                                                 "import ::ptv::pkg::*;\n"
                                                 "export float g(float v = 1.0)\n"
                                                 "= ::ptv::pkg::f(v);\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    ASSERT_TRUE(MDLModuleSaver(&context(), true).save(module, out("embedded/root.mdl").toStdString()));
    EXPECT_EQ(readAll(out("embedded/root.mdl")), "mdl 1.7;\n"
                                                 "import ::anno::*;\n"
                                                 "//===================================================\n"
                                                 "// Import of mdl::ptv::pkg\n"
                                                 "export float mdl_ptv_pkg_0_f(float x)\n"
                                                 "[[\n"
                                                 "\t::anno::hidden()\n"
                                                 "]]\n"
                                                 "= x;\n"
                                                 "export float g(float v = 1.0)\n"
                                                 "= mdl_ptv_pkg_0_f(v);\n");
    // Without embedding the import stays.
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, out("plain/root.mdl").toStdString()));
    EXPECT_NE(readAll(out("plain/root.mdl")).find("import ::ptv::pkg::*;\n"), std::string::npos);
}

TEST_F(MDLModuleSaverTest, SavedModuleFindsItsLightProfilesAndMeasurements)
{
    const auto module = litModule();
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    const QString saved = QString::fromStdString(m_folder.filePath("resaved/lit.mdl"));
    ASSERT_TRUE(MDLModuleSaver(&context(), true).save(module, saved.toStdString()));
    // The export wrote the files beside the module where it refers to them.
    EXPECT_NE(readAll(saved).find("light_profile(\"lp/a.ies\")"), std::string::npos) << readAll(saved);
    EXPECT_EQ(readAll(QFileInfo(saved).dir().filePath("lit/t.png")), "T");

    // Imported again, the module finds every profile and measurement.
    const auto again = modules()->importModule(saved.toStdString());
    ASSERT_TRUE(again) << ::testing::PrintToString(m_sink->texts());
    ResourceContents contents;
    again->visitResources(contents);
    EXPECT_EQ(contents.contents, (std::vector<std::string>{"A", "B", "C"}));
    // The user's files stay where they were.
    EXPECT_EQ(readAll(QString::fromStdString(m_folder.filePath("lit/lp/a.ies"))), "A");
    EXPECT_EQ(readAll(QString::fromStdString(m_folder.filePath("lit/tex/t.png"))), "T");

    // Without a folder for the file, the export decides and nothing is copied.
    EXPECT_FALSE(module->save(out("missing/m.mdl").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(out("missing")));
}

// A texture and a light profile named through a detour inside the
// module's folder ("sub/../") come along with the saved module, which finds
// them where they are named; one whose way cannot be made beside the saved
// module fails the save.
TEST_F(MDLModuleSaverTest, ResourcesNamedThroughADetourComeAlong)
{
    m_folder.write("detour/tex/a.png", "PNG");
    m_folder.write("detour/lp/a.ies", "IES");
    m_folder.write("detour/sub/kept.txt", "");
    const auto module = importModule("detour/m.mdl", "mdl 1.7;\n"
                                                     "import ::tex::*;\n"
                                                     "export material m(\n"
                                                     "    texture_2d t = texture_2d(\"sub/../tex/a.png\"),\n"
                                                     "    light_profile p = light_profile(\"sub/../lp/a.ies\")\n"
                                                     ") = material();\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    const QString saved = QString::fromStdString(m_folder.filePath("redetour/m.mdl"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(saved).path()));
    ASSERT_TRUE(module->save(saved.toStdString())) << ::testing::PrintToString(m_sink->texts());
    const std::string text = readAll(saved);
    EXPECT_NE(text.find("texture_2d(\"sub/../tex/a.png\")"), std::string::npos) << text;
    EXPECT_NE(text.find("light_profile(\"sub/../lp/a.ies\")"), std::string::npos) << text;
    std::string bytes;
    std::string reason;
    EXPECT_TRUE(Ptv::Core::FileDoor::readFile(QFileInfo(saved).path().toStdString() + "/sub/../tex/a.png", 16, bytes,
                                              reason))
        << reason;
    EXPECT_EQ(bytes, "PNG");
    const auto again = modules()->importModule(saved.toStdString());
    ASSERT_TRUE(again) << ::testing::PrintToString(m_sink->texts());
    ResourceContents contents;
    again->visitResources(contents);
    EXPECT_EQ(contents.contents, (std::vector<std::string>{"IES"}));

    // A file where the way passes through a folder.
    ASSERT_TRUE(QDir().mkpath(out("blocked")));
    writeFile(out("blocked/sub"), "a file");
    EXPECT_FALSE(module->save(out("blocked/m.mdl").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(out("blocked/m.mdl")));
}

TEST_F(MDLModuleSaverTest, AProfileReplacedByAFifoIsNotCopied)
{
    m_folder.write("fifo/one/a.ies", "ONE");
    m_folder.write("fifo/two/b.ies", "TWO");
    const auto module = importModule("fifom/m.mdl", "mdl 1.7;\n"
                                                    "export material m(\n"
                                                    "    light_profile p = light_profile(\"../fifo/one/a.ies\"),\n"
                                                    "    light_profile q = light_profile(\"../fifo/two/b.ies\")\n"
                                                    ") = material();\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    // After the import the file becomes a FIFO without a writer.
    const std::string profile = m_folder.filePath("fifo/one/a.ies");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(profile)));
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    const QString saved = QString::fromStdString(m_folder.filePath("resaved/fifom.mdl"));
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, saved.toStdString()));
    const std::string text = readAll(saved);
    EXPECT_NE(text.find("light_profile(\"../fifo/one/a.ies\")"), std::string::npos) << text;
    EXPECT_NE(text.find("light_profile(\"./b.ies\")"), std::string::npos) << text;
    const QDir folder = QFileInfo(saved).dir();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("a.ies")));
    EXPECT_EQ(readAll(folder.filePath("b.ies")), "TWO");
}

TEST_F(MDLModuleSaverTest, ProfilesOfOneNameInDifferentFoldersStayDistinct)
{
    // Files the export leaves where they are (outside the module's folder):
    // copied beside the saved module, one name each, the references
    // following them.
    m_folder.write("profiles/one/a.ies", "ONE");
    m_folder.write("profiles/two/a.ies", "TWO");
    m_folder.write("profiles/c.mbsdf", "MC");
    const auto module = importModule("far/m.mdl", "mdl 1.7;\n"
                                                  "export material far(\n"
                                                  "    light_profile p = light_profile(\"../profiles/one/a.ies\"),\n"
                                                  "    light_profile q = light_profile(\"../profiles/two/a.ies\"),\n"
                                                  "    bsdf_measurement b = bsdf_measurement(\"../profiles/c.mbsdf\")\n"
                                                  ") = material();\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    const QString saved = QString::fromStdString(m_folder.filePath("resaved/far.mdl"));
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, saved.toStdString()));
    const std::string text = readAll(saved);
    EXPECT_NE(text.find("light_profile(\"./a.ies\")"), std::string::npos) << text;
    EXPECT_NE(text.find("light_profile(\"./a_1.ies\")"), std::string::npos) << text;
    EXPECT_NE(text.find("bsdf_measurement(\"./c.mbsdf\")"), std::string::npos) << text;
    const QDir folder = QFileInfo(saved).dir();
    EXPECT_EQ(readAll(folder.filePath("a.ies")), "ONE");
    EXPECT_EQ(readAll(folder.filePath("a_1.ies")), "TWO");

    const auto again = modules()->importModule(saved.toStdString());
    ASSERT_TRUE(again) << ::testing::PrintToString(m_sink->texts());
    ResourceContents contents;
    again->visitResources(contents);
    EXPECT_EQ(contents.contents, (std::vector<std::string>{"ONE", "TWO", "MC"}));
}

// A profile outside the module's folder whose reference spans lines is
// copied beside the saved module and its reference follows the copy.
TEST_F(MDLModuleSaverTest, ProfilesWrittenAcrossLinesFollowTheirCopies)
{
    m_folder.write("spread/one/a.ies", "ONE");
    const auto module = importModule("wide/m.mdl", "mdl 1.7;\n"
                                                   "export material wide(\n"
                                                   "    light_profile p = light_profile(\n"
                                                   "        \"../spread/one/a.ies\")\n"
                                                   ") = material();\n");
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    const QString saved = out("wide/wide.mdl");
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, saved.toStdString()));
    const std::string text = readAll(saved);
    const auto references = Ptv::Platform::MdlResourceReferences::find(text);
    ASSERT_EQ(references.size(), 1u) << text;
    EXPECT_EQ(references[0].path, "./a.ies") << text;
    EXPECT_EQ(readAll(QFileInfo(saved).dir().filePath("a.ies")), "ONE");
}

TEST_F(MDLModuleSaverTest, ResourceWalkVisitsMaterialsThenTheModuleList)
{
    const auto module = litModule();
    ASSERT_TRUE(module);
    const std::size_t aborted = control()->transactions_aborted();
    RecordingVisitor all;
    all.visitMaterials = all.visitTextures = all.visitLightProfiles = all.visitBsdfMeasurements = true;
    module->visitResources(all);
    EXPECT_EQ(all.calls, (std::vector<std::string>{
                             // The material's tree, a value hook before its element hook.
                             "profile value", "profile a.ies", "texture value", "texture element",
                             "measurement value", "measurement b.mbsdf", "profile value", "profile -",
                             // The module's resources.
                             "profile a.ies", "texture element", "measurement b.mbsdf", "profile c.ies"}));
    // The walk leaves nothing behind.
    EXPECT_EQ(control()->transactions_aborted(), aborted + 1);

    RecordingVisitor resourcesOnly;
    resourcesOnly.visitLightProfiles = true;
    module->visitResources(resourcesOnly);
    EXPECT_EQ(resourcesOnly.calls, (std::vector<std::string>{"profile a.ies", "profile c.ies"}));
}

TEST_F(MDLModuleSaverTest, ResourceWalkEntersASharedSubGraphOnce)
{
    // Each function's two defaults call the next one: the material's tree
    // doubles at each of the 40 levels, its compiled graph shares each
    // call between the two callers above it.
    m_folder.write("diamond/lp/a.ies", "A");
    constexpr int levels = 40;
    std::string text = "mdl 1.7;\nexport float f" + std::to_string(levels)
                       + "(light_profile p = light_profile(\"lp/a.ies\")) = 0.0;\n";
    for (int i = levels - 1; i >= 0; --i) {
        const std::string next = "f" + std::to_string(i + 1) + "()";
        text += "export float f" + std::to_string(i) + "(float a = " + next + ", float b = " + next + ") = a;\n";
    }
    text += "export material m(float x = f0()) = material();\n";
    const auto module = importModule("diamond/m.mdl", text);
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    RecordingVisitor visitor;
    visitor.visitMaterials = visitor.visitLightProfiles = true;
    module->visitResources(visitor);
    // The profile constant is in the two calls of the last function, each
    // met once, then in the module's list.
    EXPECT_EQ(visitor.calls, (std::vector<std::string>{"profile value", "profile a.ies", "profile value",
                                                       "profile a.ies", "profile a.ies"}));
}

TEST_F(MDLModuleSaverTest, ResourceWalkFollowsALongChainOfCalls)
{
    // Each function's default calls the next, deeper than a recursion per
    // call goes, down to a light profile: the compiled material nests a
    // direct call per function.
    m_folder.write("chain/lp/a.ies", "A");
    constexpr int levels = 30000;
    std::string text = "mdl 1.7;\nexport float f" + std::to_string(levels)
                       + "(light_profile p = light_profile(\"lp/a.ies\")) = 0.0;\n";
    for (int i = levels - 1; i >= 0; --i)
        text += "export float f" + std::to_string(i) + "(float a = f" + std::to_string(i + 1) + "()) = a;\n";
    text += "export material m(float x = f0()) = material();\n";
    const auto module = importModule("chain/m.mdl", text);
    ASSERT_TRUE(module) << ::testing::PrintToString(m_sink->texts());
    RecordingVisitor visitor;
    visitor.visitMaterials = visitor.visitLightProfiles = true;
    module->visitResources(visitor);
    EXPECT_EQ(visitor.calls, (std::vector<std::string>{"profile value", "profile a.ies", "profile a.ies"}));
}

TEST_F(MDLModuleSaverTest, WorkingFolderTakesTheFirstFreeName)
{
    QDir().mkpath(out(".temp"));
    QDir().mkpath(out(".temp_0"));
    const std::string working = MDLModuleSaver::makeTemporaryFilePath(out("m.mdl").toStdString());
    EXPECT_EQ(QString::fromStdString(working), QDir::cleanPath(out(".temp_1/m.mdl")));
    EXPECT_TRUE(QFileInfo(out(".temp_1")).isDir());
    QDir(out(".temp_1")).removeRecursively();

    const auto module = savedModule();
    ASSERT_TRUE(module);
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, out("m.mdl").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(out(".temp_1")));
    EXPECT_TRUE(QFileInfo(out(".temp")).isDir());
    EXPECT_TRUE(QFileInfo(out(".temp_0")).isDir());
    EXPECT_EQ(MDLModuleSaver::makeTemporaryFilePath(""), "");
}

TEST_F(MDLModuleSaverTest, SavesStartingTogetherIntoOneFolderGetAWorkingFolderEach)
{
    // Working folders asked for on several threads at once, round after
    // round: no two are given one folder (the later save to end would
    // remove the other's working copy).
    constexpr int threads = 8;
    constexpr int rounds = 60;
    const std::string target = out("m.mdl").toStdString();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> made(threads);
        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < threads) {
                }
                made[t] = MDLModuleSaver::makeTemporaryFilePath(target);
            });
        for (auto& worker : workers)
            worker.join();
        std::set<std::string> distinct;
        for (const auto& path : made) {
            ASSERT_FALSE(path.empty());
            distinct.insert(path);
        }
        ASSERT_EQ(distinct.size(), made.size()) << "round " << round;
        for (const auto& path : made)
            QDir(QFileInfo(QString::fromStdString(path)).absolutePath()).removeRecursively();
    }
}

TEST_F(MDLModuleSaverTest, ModulesWhoseNamesShareTheirFirstPartKeepTheirTextures)
{
    m_folder.write("v1/tex/a.png", "ONE");
    m_folder.write("v2/tex/a.png", "TWO");
    const auto first = importModule("v1/m.mdl", SavedModuleSource);
    const auto second = importModule("v2/m.mdl", SavedModuleSource);
    ASSERT_TRUE(first && second);
    MDLModuleSaver saver(&context(), false);
    ASSERT_TRUE(saver.save(first, out("out/wood.v1.mdl").toStdString()));
    ASSERT_TRUE(saver.save(second, out("out/wood.v2.mdl").toStdString()));
    EXPECT_EQ(readAll(out("out/wood.v1/a.png")), "ONE");
    EXPECT_EQ(readAll(out("out/wood.v2/a.png")), "TWO");
    EXPECT_NE(readAll(out("out/wood.v1.mdl")).find("texture_2d(\"./wood.v1/a.png\""), std::string::npos);
    EXPECT_NE(readAll(out("out/wood.v2.mdl")).find("texture_2d(\"./wood.v2/a.png\""), std::string::npos);
}

TEST_F(MDLModuleSaverTest, StrayTemporaryEntriesAndATargetNamedTemp)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    MDLModuleSaver saver(&context(), false);
    // A file of the working folder's name is passed over, and stays.
    writeFile(out(".temp"), "stray");
    EXPECT_EQ(QString::fromStdString(MDLModuleSaver::makeTemporaryFilePath(out("m.mdl").toStdString())),
              QDir::cleanPath(out(".temp_0/m.mdl")));
    QDir(out(".temp_0")).removeRecursively();
    ASSERT_TRUE(saver.save(module, out("m.mdl").toStdString())) << ::testing::PrintToString(m_sink->texts());
    EXPECT_EQ(readAll(out(".temp")), "stray");
    EXPECT_FALSE(QFileInfo::exists(out(".temp_0")));

    // A target named like the working folder gets a working folder of
    // another name.
    ASSERT_TRUE(saver.save(module, out("sub/.temp").toStdString())) << ::testing::PrintToString(m_sink->texts());
    EXPECT_TRUE(QFileInfo(out("sub/.temp")).isFile());
    EXPECT_EQ(readAll(out("sub/.temp")).rfind("mdl 1.7;", 0), 0u);
    EXPECT_FALSE(QFileInfo::exists(out("sub/.temp_0")));
}

TEST_F(MDLModuleSaverTest, FailedTransferIsLoggedAndRemovesWhatItWrote)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    // The target is a folder: nothing of the save may stay beside it.
    QDir().mkpath(out("dest/m.mdl"));
    writeFile(out("dest/keep.txt"), "kept");
    m_sink->clear();
    EXPECT_FALSE(MDLModuleSaver(&context(), false).save(module, out("dest/m.mdl").toStdString()));
    EXPECT_TRUE(m_sink->contains("Fail to save the module to '" + out("dest/m.mdl").toStdString() + "': '"
                                     + QDir::cleanPath(out("dest/m.mdl")).toStdString() + "' is not a file",
                                 1))
        << ::testing::PrintToString(m_sink->texts());
    EXPECT_EQ(QDir(out("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"keep.txt", "m.mdl"}));
    EXPECT_EQ(readAll(out("dest/keep.txt")), "kept");
}

TEST_F(MDLModuleSaverTest, FailuresReportFalseAndKeepThePreviousTarget)
{
    MDLModuleSaver saver(&context(), false);
    EXPECT_FALSE(saver.save(nullptr, out("m.mdl").toStdString()));
    EXPECT_TRUE(QDir(m_target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The built-ins have no source text: the export fails and its working
    // folder goes with it.
    writeFile(out("m.mdl"), "old");
    EXPECT_FALSE(saver.save(modules()->getBuiltinsModule(), out("m.mdl").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(out(".temp")));
    EXPECT_EQ(readAll(out("m.mdl")), "old");
}

// A save that fails at any step (the export, a texture that cannot come
// along, a pass that throws) leaves the target's place as it was: no
// working folder, no folder made for the target, nothing beside it.
TEST_F(MDLModuleSaverTest, AFailedSaveLeavesNothingBesideTheTarget)
{
    const auto entries = [this](const QString& folder) {
        return QDir(out(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    writeFile(out("kept/keep.txt"), "kept");
    m_folder.write("big/tex/a.png", std::string(64 * 1024, 'P'));
    const auto big = importModule("big/m.mdl", SavedModuleSource);
    const auto module = savedModule();
    ASSERT_TRUE(big && module);
    struct Throwing final : MDLModuleSaver::PostProcess
    {
        Result run(const std::string&, const std::vector<std::string>&) override
        {
            throw std::runtime_error("pass failed");
        }
        std::string name() const override { return "Throwing"; }
    };
    for (const QString& target : {QString("kept/m.mdl"), QString("new/sub/m.mdl")}) {
        SCOPED_TRACE(target.toStdString());
        const QString top = target.section('/', 0, 0);
        const QStringList before = entries(top);
        MDLModuleSaver saver(&context(), true);
        EXPECT_FALSE(saver.save(modules()->getBuiltinsModule(), out(target).toStdString()));
        EXPECT_EQ(entries(top), before);
        {
            const TestSupport::FileSizeLimit limit(16 * 1024);
            EXPECT_FALSE(saver.save(big, out(target).toStdString()));
        }
        EXPECT_EQ(entries(top), before);
        saver.setPasses({MDLModuleSaver::PassList{std::make_shared<Throwing>()}, MDLModuleSaver::PassList{}});
        EXPECT_THROW(saver.save(module, out(target).toStdString()), std::runtime_error);
        EXPECT_EQ(entries(top), before);
    }
    EXPECT_FALSE(QFileInfo::exists(out("new")));
    EXPECT_EQ(readAll(out("kept/keep.txt")), "kept");
}

// A target's folder exchanged for a link to another folder during the save
// (by a pass here): the save fails, and what the other folder holds, a
// working folder of the same name included, stays as it was.
TEST_F(MDLModuleSaverTest, ASaveWhoseFolderIsExchangedForALinkRemovesNothingThere)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    writeFile(out("elsewhere/sub/.temp/mine.txt"), "MINE");
    struct Exchanging final : MDLModuleSaver::PostProcess
    {
        QString folder;
        QString other;
        bool throws = false;
        Result run(const std::string&, const std::vector<std::string>& lines) override
        {
            QDir().rename(folder, folder + ".moved");
            QFile::link(other, folder);
            if (throws)
                throw std::runtime_error("pass failed");
            return lines;
        }
        std::string name() const override { return "Exchanging"; }
    };
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "a pass that throws" : "a pass that goes through");
        auto pass = std::make_shared<Exchanging>();
        pass->folder = out("new");
        pass->other = out("elsewhere");
        pass->throws = throws;
        MDLModuleSaver saver(&context(), false);
        saver.setPasses({MDLModuleSaver::PassList{pass}, MDLModuleSaver::PassList{}});
        bool saved = true;
        try {
            saved = saver.save(module, out("new/sub/m.mdl").toStdString());
        } catch (const std::runtime_error&) {
            saved = false;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(QDir(out("elsewhere/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{".temp"});
        EXPECT_EQ(readAll(out("elsewhere/sub/.temp/mine.txt")), "MINE");
        ASSERT_TRUE(QFile::remove(out("new")));
        ASSERT_TRUE(QDir(out("new.moved")).removeRecursively());
    }
}

TEST_F(MDLModuleSaverTest, UnreadableOrMalformedWorkingCopiesAreRefused)
{
    const MDLModuleSaver saver(&context(), false);
    EXPECT_FALSE(saver.processWorkingCopy(out("missing/m.mdl").toStdString()));
    writeFile(out("w/m.mdl"), "mdl 1.x;\nexport float f() = 0.0;\n");
    EXPECT_FALSE(saver.processWorkingCopy(out("w/m.mdl").toStdString()));
    writeFile(out("w/ok.mdl"), "mdl 1.7;\nfloat f()\n[[\n]] = 0.0;\n");
    EXPECT_TRUE(saver.processWorkingCopy(out("w/ok.mdl").toStdString()));
    EXPECT_EQ(readAll(out("w/ok.mdl")), "mdl 1.7;\nfloat f()\n = 0.0;\n");
    // "mdl 1;" has no two-part number: an ordinary line, not a version.
    writeFile(out("w/one.mdl"), "mdl 1.7;\nmdl 1;\nfloat f() = 0.0;\n");
    EXPECT_TRUE(saver.processWorkingCopy(out("w/one.mdl").toStdString()));
    EXPECT_EQ(readAll(out("w/one.mdl")), "mdl 1.7;\nmdl 1;\nfloat f() = 0.0;\n");
    std::string why;
    EXPECT_FALSE(saver.processWorkingCopy(out("w/m.mdl").toStdString(), &why));
    EXPECT_EQ(why, "the version line of '" + out("w/m.mdl").toStdString() + "' cannot be read");
}

// A pass that fails ends the processing with its name and reason: the
// passes after it do not run, and the working copy holds the text as far as
// the failed pass got.
TEST_F(MDLModuleSaverTest, APassThatFailsEndsTheProcessingWithItsReason)
{
    struct Appending final : MDLModuleSaver::PostProcess
    {
        std::string line;
        bool fails = false;
        int runs = 0;
        Result run(const std::string&, const std::vector<std::string>& lines) override
        {
            ++runs;
            std::vector<std::string> out = lines;
            out.back() = line;
            out.emplace_back();
            return fails ? Result::failed(out, "no room left") : Result(out);
        }
        std::string name() const override { return "Appending"; }
    };
    auto first = std::make_shared<Appending>();
    first->line = "// first";
    auto failing = std::make_shared<Appending>();
    failing->line = "// failing";
    failing->fails = true;
    auto after = std::make_shared<Appending>();
    after->line = "// after";
    MDLModuleSaver saver(&context(), false);
    saver.setPasses({MDLModuleSaver::PassList{first, failing}, MDLModuleSaver::PassList{after}});
    writeFile(out("p/m.mdl"), "mdl 1.7;\n");
    std::string why;
    EXPECT_FALSE(saver.processWorkingCopy(out("p/m.mdl").toStdString(), &why));
    EXPECT_EQ(why, "Appending: no room left");
    EXPECT_EQ(readAll(out("p/m.mdl")), "mdl 1.7;\n// first\n// failing\n");
    EXPECT_EQ(after->runs, 0);
}

TEST_F(MDLModuleSaverTest, TransferReplacesFilesWholeAndTheModuleLast)
{
    writeFile(out("work/.temp/m.mdl"), "new module");
    writeFile(out("work/.temp/m/a.png"), "new texture");
    writeFile(out("target/m.mdl"), "old module");
    ASSERT_TRUE(MDLModuleSaver::transferTemporaryFolder(out("work/.temp/m.mdl").toStdString(),
                                                        out("target/m.mdl").toStdString()));
    EXPECT_EQ(readAll(out("target/m.mdl")), "new module");
    EXPECT_EQ(readAll(out("target/m/a.png")), "new texture");
    EXPECT_FALSE(QFileInfo::exists(out("work/.temp")));

    // A resource that cannot be written stops the transfer before the
    // module: the previous module stays whole.
    writeFile(out("work/.temp/m.mdl"), "newer module");
    writeFile(out("work/.temp/b.ies"), "profile");
    QDir().mkpath(out("target/b.ies"));
    EXPECT_FALSE(MDLModuleSaver::transferTemporaryFolder(out("work/.temp/m.mdl").toStdString(),
                                                         out("target/m.mdl").toStdString()));
    EXPECT_EQ(readAll(out("target/m.mdl")), "new module");
    EXPECT_FALSE(QFileInfo::exists(out("work/.temp")));
    EXPECT_FALSE(MDLModuleSaver::transferTemporaryFolder("", out("target/m.mdl").toStdString()));
}

// A folder of the working copy that cannot be listed fails the transfer:
// its files would be missing from a module saved without a word. (Run in a
// process of its own that honours the folders' permissions, the
// super-user's included.)
TEST_F(MDLModuleSaverTest, ATransferThatCannotListItsWorkingFolderFails)
{
    writeFile(out("work/.temp/m.mdl"), "new module");
    writeFile(out("work/.temp/textures/a.png"), "new texture");
    writeFile(out("target/m.mdl"), "old module");
    const std::string closed = QFile::encodeName(out("work/.temp/textures")).toStdString();
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2] = {};
            if (::syscall(SYS_capget, &header, data) != 0)
                ::_exit(3);
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                data[capability / 32].effective &= ~(1u << (capability % 32));
            if (::syscall(SYS_capset, &header, data) != 0)
                ::_exit(3);
        }
        ::_exit(MDLModuleSaver::transferTemporaryFolder(out("work/.temp/m.mdl").toStdString(),
                                                         out("target/m.mdl").toStdString())
                    ? 0
                    : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the transfer answered true without the textures";
    EXPECT_EQ(readAll(out("target/m.mdl")), "old module");
    EXPECT_FALSE(QFileInfo::exists(out("target/textures/a.png")));
}

TEST_F(MDLModuleSaverTest, ElementExportCodes)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    EXPECT_EQ(exportElement(&context(), out("e/m.mdl").toStdString(), module->getDatabaseName()), 7);
    QDir().mkpath(out("e"));
    EXPECT_EQ(exportElement(&context(), out("e/m.mdl").toStdString(), module->getDatabaseName()), 0);
    EXPECT_EQ(readAll(out("e/m.mdl")), SavedModuleSource);
    m_sink->clear();
    EXPECT_EQ(exportElement(&context(), out("e/x.mdl").toStdString(), "mdl::nothing"), 7);
    EXPECT_TRUE(m_sink->contains("there is no element named 'mdl::nothing'", 2));
    EXPECT_EQ(exportElements(&context(), out("e/y.mdl").toStdString(), {}), 7);
    EXPECT_FALSE(QFileInfo::exists(out("e/y.mdl")));
    EXPECT_EQ(exportElement(nullptr, out("e/z.mdl").toStdString(), module->getDatabaseName()), 1);

    // No URI for an empty file name: 2, the transaction committed.
    const std::size_t committed = control()->transactions_committed();
    const std::size_t aborted = control()->transactions_aborted();
    EXPECT_EQ(exportElement(&context(), "", module->getDatabaseName()), 2);
    EXPECT_EQ(control()->transactions_committed(), committed + 1);
    EXPECT_EQ(control()->transactions_aborted(), aborted);
    // A name that does not go into the element list: 3, aborted, nothing
    // exported.
    m_sink->clear();
    control()->script_result("ITransaction::create", 0);  // the list
    control()->script_result("ITransaction::create", -1); // its first name
    EXPECT_EQ(exportElement(&context(), out("e/w.mdl").toStdString(), module->getDatabaseName()), 3);
    EXPECT_TRUE(m_sink->contains("element is NULL or has the wrong type.", 1));
    EXPECT_FALSE(QFileInfo::exists(out("e/w.mdl")));
    EXPECT_EQ(control()->transactions_aborted(), aborted + 1);
    // A refused export: 7, aborted.
    EXPECT_EQ(exportElement(&context(), out("e/x.mdl").toStdString(), "mdl::nothing"), 7);
    EXPECT_EQ(control()->transactions_aborted(), aborted + 2);
    EXPECT_EQ(control()->transactions_committed(), committed + 1);
}

TEST_F(MDLModuleSaverTest, MaterialNamesAreFixedAndLogged)
{
    const MDLModuleSaver saver(&context(), false);
    std::vector<std::string> names = {"", "1st coat", "a b", "ok"};
    m_sink->clear();
    saver.fixMaterialNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"material", "material_1st_coat", "a_b", "ok"}));
    EXPECT_TRUE(m_sink->contains("Fix material name from '1st coat' to 'material_1st_coat'", 1));
    names = {"x", "x", "x"};
    m_sink->clear();
    saver.fixMaterialNames(names);
    // Each name gets one suffix at most: the identifier's next free number.
    EXPECT_EQ(names, (std::vector<std::string>{"x_1", "x_2", "x"}));
    EXPECT_TRUE(m_sink->contains("Fix material name from 'x' to 'x_1'", 1));
    EXPECT_TRUE(m_sink->contains("Fix material name from 'x' to 'x_2'", 1));
}

TEST_F(MDLModuleSaverTest, NamesThatClashAgainAndAgainGrowByOneSuffix)
{
    const MDLModuleSaver saver(&context(), false);
    // Many of one name among names that already bear its numbers, and
    // clashing names of those.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("x");
    for (int i = 1; i <= 100; ++i) {
        names.push_back("x_" + std::to_string(i));
        names.push_back("x_" + std::to_string(i));
    }
    const std::vector<std::string> given = names;
    saver.fixMaterialNames(names);
    ASSERT_EQ(names.size(), given.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "every name differs";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string& before = given[i];
        const bool kept = name == before;
        const bool suffixed = name.size() > before.size() + 1 && name.compare(0, before.size(), before) == 0
                              && name[before.size()] == '_'
                              && name.find_first_not_of("0123456789", before.size() + 1) == std::string::npos;
        EXPECT_TRUE(kept || suffixed) << before << " became " << name;
    }
}

TEST(MDLModuleSaverHelpers, BackupsTextsAndNumbers)
{
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("m.mdl").toStdString();
    ASSERT_TRUE(writeLines(path, {"mdl 1.7;", "a"}));
    {
        ModuleTextFile file(path);
        ASSERT_TRUE(file.isRead());
        file.lines.push_back("b");
        file.writeBackup("CleanAnnotations");
        EXPECT_EQ(readAll(QString::fromStdString(path + ".CleanAnnotations.bak")), "mdl 1.7;\na\nb");
        EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na");
        file.writeBackup("");
        EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na\nb");
        file.lines.push_back("c");
    }
    // The file writes its lines back when it ends.
    EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na\nb\nc");

    std::string text = "a.b.a";
    EXPECT_TRUE(MDLModuleSaver::replaceAll(text, "a", "aa"));
    EXPECT_EQ(text, "aa.b.aa");
    EXPECT_FALSE(MDLModuleSaver::replaceAll(text, "", "x"));
    EXPECT_FALSE(MDLModuleSaver::replaceAll(text, "z", "x"));
    EXPECT_EQ(MDLModuleSaver::spacesToUnderscores(" a b "), "_a_b_");
    EXPECT_EQ(MDLModuleSaver::doubleToText(0.1, -1), "0.100000000000000006");
    EXPECT_EQ(MDLModuleSaver::doubleToText(1.5, 3), "1.5");
}

// The working folder goes where the save made it: a folder of the user's
// put at its name once the module is in place keeps its files, at every
// removal of the working folder.
TEST_F(MDLModuleSaverTest, AFolderPutAtTheWorkingFoldersNameKeepsItsFiles)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    ASSERT_TRUE(QDir().mkpath(out("out")) && QDir().mkpath(out("user")));
    writeFile(out("user/keep.txt"), "kept");
    const std::string folder = out("out").toStdString();
    const std::string working = out("out/.temp").toStdString();
    const std::string placed = out("out/m.mdl").toStdString();
    std::atomic<bool> watched{false};
    std::atomic<bool> swapped{false};
    {
        // Every open of the target's folder, and of the working folder
        // once it is there, waits; the first after the module is placed
        // exchanges the working folder for the user's.
        TestSupport::OpenPause pause;
        std::string why;
        const auto exists = [](const std::string& path) {
            struct stat status {};
            return ::lstat(path.c_str(), &status) == 0;
        };
        const bool started = pause.start(
            folder,
            [&] {
                if (!watched && exists(working))
                    watched = pause.add(working);
                if (!swapped && exists(placed) && exists(working))
                    swapped = ::rename(working.c_str(), (working + "-held").c_str()) == 0
                              && ::rename(out("user").toLocal8Bit().constData(), working.c_str()) == 0;
                return true;
            },
            why);
        if (!started)
            GTEST_SKIP() << why;
        EXPECT_TRUE(MDLModuleSaver(&context(), false).save(module, placed));
    }
    ASSERT_TRUE(swapped) << "the working folder was not exchanged";
    EXPECT_EQ(readAll(out("out/.temp/keep.txt")), "kept");
    EXPECT_EQ(readAll(out("out/m.mdl")).empty(), false);
}

namespace {

/// The folder (below the target's) that another process makes while a save
/// runs, in a save struck by the door's fault shim, with a file in it when
/// `raceFile` is set; `raceMarker` is written when that process made the
/// folder itself (it was not there).
std::string raceFolder;
std::string raceMarker;
bool raceFile = false;

/// The other process's making, called by the shim right before the step
/// struck; its own calls are not counted.
void rivalMakesItsFolder()
{
    const auto quiet = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "kestrune_fault_quiet"));
    if (quiet)
        quiet(1);
    QDir().mkpath(QFileInfo(QString::fromStdString(raceFolder)).path());
    if (::mkdir(raceFolder.c_str(), 0777) == 0)
        std::ofstream(raceMarker, std::ios::binary) << "made";
    if (raceFile)
        std::ofstream(raceFolder + "/keep.txt", std::ios::binary) << "theirs";
    if (quiet)
        quiet(0);
}

/// Every entry below the folder, relative, in order, a folder with a "/".
std::string treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(folder).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries.join(' ').toStdString();
}

} // namespace

// Another process makes a folder at the name of one a failing save makes
// for its target (the target's own folders, a resource's folder in it), or
// puts its files into one the save made, at any step of the save: the save
// takes back only the folders it made and left empty, and that process's
// folder stays with what it holds. Each step is struck in a process of its
// own (this test run again), the door's fault shim preloaded, the other
// process's making done by the shim's rival call right before that step.
TEST_F(MDLModuleSaverTest, AFolderMadeAtANameTheSaveMakesKeepsWhatItHolds)
{
    if (const char* target = std::getenv("KESTRUNE_SAVE_RACE_TARGET")) {
        // The struck save.
        raceFolder = std::getenv("KESTRUNE_SAVE_RACE_FOLDER");
        raceMarker = std::getenv("KESTRUNE_SAVE_RACE_MARKER");
        raceFile = std::getenv("KESTRUNE_SAVE_RACE_FILE") != nullptr;
        if (const auto setRival =
                reinterpret_cast<void (*)(void (*)())>(::dlsym(RTLD_DEFAULT, "kestrune_fault_set_rival")))
            setRival(&rivalMakesItsFolder);
        const std::string failing = std::getenv("KESTRUNE_SAVE_RACE_FAILING");
        if (failing == "copy") {
            // The export's copy of its texture is cut short.
            m_folder.write("big/tex/a.png", std::string(64 * 1024, 'P'));
            const auto big = importModule("big/m.mdl", SavedModuleSource);
            ASSERT_TRUE(big);
            const TestSupport::FileSizeLimit limit(16 * 1024);
            EXPECT_FALSE(MDLModuleSaver(&context(), false).save(big, target));
        } else if (failing == "transfer") {
            // The transfer meets a folder where a texture goes, once the
            // light profiles' folder is made.
            const auto lit = litModule();
            ASSERT_TRUE(lit);
            EXPECT_FALSE(MDLModuleSaver(&context(), false).save(lit, target));
        } else {
            // The export fails: the built-ins have no source text.
            EXPECT_FALSE(MDLModuleSaver(&context(), false).save(modules()->getBuiltinsModule(), target));
        }
        return;
    }
#ifndef KESTRUNE_DOOR_FAULT_SHIM
    GTEST_SKIP() << "built without the door's fault shim";
#else
    struct Case
    {
        const char* name;
        const char* failing;
        const char* target;
        const char* there; // a folder there before the save ("": none)
        const char* folder; // what the other process makes
        bool file;
        const char* watched; // the folder whose calls are steps
    };
    const std::vector<Case> cases = {
        {"the target's folders, the export failing", "export", "new/sub/m.mdl", "", "new/theirs", true, ""},
        {"the target's folders, the export's copy failing", "copy", "new/sub/m.mdl", "", "new/theirs", true, ""},
        {"the resources' folder, the export's copy failing", "copy", "new/sub/m.mdl", "", "new/sub/m", false, ""},
        {"the profiles' folder, the transfer failing", "transfer", "kept/m.mdl", "kept/m/t.png", "kept/lp", false,
         "kept/lp"},
    };
    // Each case in a folder of its own, all of them struck at one step at
    // once.
    const auto in = [this](std::size_t c, const QString& relative) {
        return QDir(out(QString::number(c))).filePath(relative);
    };
    // Written when the other process made its folder itself, outside the
    // case's folder.
    const auto marker = [this](std::size_t c) { return out(QString::number(c) + ".made"); };
    // Starts the case's save in a process of its own, struck at the step
    // (0: none, its steps written down).
    const auto start = [&](std::size_t c, long at) {
        std::vector<std::string> variables{
            "KESTRUNE_FAULT_FOLDER=" + QDir::cleanPath(in(c, cases[c].watched)).toStdString(),
            "KESTRUNE_SAVE_RACE_TARGET=" + in(c, cases[c].target).toStdString(),
            "KESTRUNE_SAVE_RACE_FOLDER=" + in(c, cases[c].folder).toStdString(),
            "KESTRUNE_SAVE_RACE_MARKER=" + marker(c).toStdString(),
            std::string("KESTRUNE_SAVE_RACE_FAILING=") + cases[c].failing};
        if (cases[c].file)
            variables.push_back("KESTRUNE_SAVE_RACE_FILE=1");
        if (at > 0) {
            variables.push_back("KESTRUNE_FAULT_STRIKE=rival");
            variables.push_back("KESTRUNE_FAULT_AT=" + std::to_string(at));
        } else {
            variables.push_back("KESTRUNE_FAULT_STEPS=" + in(c, ".steps").toStdString());
        }
        return RendererTest::startStruckRun(variables);
    };
    const auto ended = [](pid_t child) { return RendererTest::struckRunPassed(child); };
    // The case's folder holds only what was there before.
    const auto clear = [&](std::size_t c) {
        return QDir(in(c, "")).removeRecursively() && QDir().mkpath(in(c, cases[c].there));
    };
    std::vector<std::string> before(cases.size());
    std::vector<std::string> theirs(cases.size());
    std::vector<long> steps(cases.size());
    std::vector<pid_t> children(cases.size());
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // What is there once the other process made its folder, before the
        // save or after it.
        ASSERT_TRUE(clear(c));
        before[c] = treeOf(in(c, ""));
        ASSERT_TRUE(QDir().mkpath(in(c, cases[c].folder)));
        if (cases[c].file)
            writeFile(in(c, cases[c].folder) + "/keep.txt", "theirs");
        theirs[c] = treeOf(in(c, ""));
        ASSERT_TRUE(clear(c));
        children[c] = start(c, 0);
    }
    long most = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        ASSERT_TRUE(ended(children[c]));
        std::ifstream counted(in(c, ".steps").toStdString());
        for (std::string line; std::getline(counted, line);)
            ++steps[c];
        ASSERT_GT(steps[c], 0);
        most = std::max(most, steps[c]);
        ASSERT_TRUE(QFile::remove(in(c, ".steps")));
        EXPECT_EQ(treeOf(in(c, "")), before[c]);
    }
    for (long at = 1; at <= most; ++at) {
        for (std::size_t c = 0; c < cases.size(); ++c)
            children[c] = at <= steps[c] ? start(c, at) : 0;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            if (children[c] == 0)
                continue;
            SCOPED_TRACE(std::string(cases[c].name) + ", struck at step " + std::to_string(at) + " of "
                         + std::to_string(steps[c]));
            EXPECT_TRUE(ended(children[c]));
            // A folder the other process only found (the save's) goes
            // with the save unless it holds that process's file.
            EXPECT_EQ(treeOf(in(c, "")), cases[c].file || QFile::exists(marker(c)) ? theirs[c] : before[c]);
            QFile::remove(marker(c));
            EXPECT_TRUE(clear(c));
        }
    }
#endif
}
