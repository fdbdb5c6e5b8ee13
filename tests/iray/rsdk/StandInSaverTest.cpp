// The parts of the renderer SDK stand-in that the module saver relies on:
// typed arrays and structures set by element and member, the module
// export, the materials and variants factories and the MDLE export, with
// their codes.
#include "../MDLFixtures.h"
#include "../SaverTestFiles.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/Resources.h"
#include "platform/rsdk/TypedData.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/FileDoorTools.h"

#include <sys/inotify.h>
#include <unistd.h>

using namespace Ptv::IRay;

namespace {

class StandInSaverTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the import and the context used below are its own.
        MDLFixture::SetUp();
        // A failure here ends SetUp before a transaction is begun. GoogleTest then skips the test
        // body but still runs TearDown, which is why that one checks the handle. The two
        // definitions are the prototypes the tests name as `mdl::src::f(float)` and
        // `mdl::src::m(float)`, and ModuleExportErrorNumbers compares the exported file with this
        // very text, so the two change together.
        ASSERT_TRUE(importModule("src.mdl", "mdl 1.7;\nexport float f(float a = 1.0) = a;\n"
                                            "export material m(float r = 0.5) = material();\n"));
        m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    }
    void TearDown() override
    {
        // Aborting drops what the test stored or made in the transaction it ended with. The handle
        // is empty when SetUp failed before beginning one.
        if (m_transaction)
            m_transaction->abort();
        // Let go before the base TearDown, so that no transaction handle is held while the fixture
        // takes the rest down.
        m_transaction = rsdk::Handle<rsdk::ITransaction>();
        MDLFixture::TearDown();
    }
    // Makes an object from its type name and hands it back as `T`. An array's length is part of
    // the name, so `String[2]` is an array of two strings. The created object is held by a
    // temporary handle while it is asked for `T`, and the returned handle then holds it by itself.
    template<class T>
    rsdk::Handle<T> create(const std::string& typeName) const
    {
        return rsdk::queryInterface<T>(rsdk::Handle<rsdk::IInterface>(m_transaction->create(typeName.c_str())).get());
    }
    // Wraps text as an SDK string, since elements and members are set from interface objects. In
    // `text("b").get()` the handle is a temporary that lives to the end of the full expression, so
    // the pointer is good for that one call and must not be kept.
    rsdk::Handle<rsdk::IString> text(const std::string& value) const
    {
        auto string = create<rsdk::IString>("String");
        string->set_c_str(value.c_str());
        return string;
    }
    // Gives the array's element as a structure to write into. What is set on it shows in the array
    // without putting the element back: `materialData` relies on this, as it fills the elements
    // and then hands over only the array.
    rsdk::Handle<rsdk::IStructure> elementAt(rsdk::IDynamic_array& array, std::size_t index) const
    {
        return rsdk::queryInterface<rsdk::IStructure>(rsdk::Handle<rsdk::IInterface>(array.get_element(index)).get());
    }
    /// A "Material_data[1]" (or "Variant_data[1]") array naming the
    /// prototype, with the parameter paths given.
    rsdk::Handle<rsdk::IDynamic_array> materialData(const std::string& prototype,
                                                    const std::vector<std::string>& paths) const
    {
        auto array = create<rsdk::IDynamic_array>("Material_data[1]");
        auto material = elementAt(*array, 0);
        EXPECT_EQ(material->set_value("material_name", text("copy").get()), 0);
        EXPECT_EQ(material->set_value("prototype_name", text(prototype).get()), 0);
        // The length comes from the paths: `{"r"}` makes `Parameter_data[1]`, and no paths make
        // `Parameter_data[0]`, a material whose parameters are not exposed.
        auto parameters = create<rsdk::IDynamic_array>("Parameter_data[" + std::to_string(paths.size()) + "]");
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // Path `i` says which parameter of the prototype is meant; the new material's own name
            // for it is made from the index. `{"r"}` gives one entry with path `r` and name `p0`,
            // and a second path would get `p1`, so the names cannot clash.
            auto parameter = elementAt(*parameters, i);
            EXPECT_EQ(parameter->set_value("path", text(paths[i]).get()), 0);
            EXPECT_EQ(parameter->set_value("name", text("p" + std::to_string(i)).get()), 0);
        }
        // Set only once its elements are filled, so it makes no difference here whether the
        // structure copies the array or keeps the object.
        EXPECT_EQ(material->set_value("parameters", parameters.get()), 0);
        return array;
    }

    /// Imports the module `<folder>/m.mdl`, whose functions name the
    /// textures "tex/a.png" (holding "A") and "tex/b.png" ("B") beside it,
    /// and begins a new transaction.
    void importModuleOfTwoTextures(const std::string& folder)
    {
        // Both textures stand on disk before the module that names them is imported. Their
        // one-letter contents let a test tell which file it reads back.
        m_folder.write(folder + "/tex/a.png", "A");
        m_folder.write(folder + "/tex/b.png", "B");
        // `a.png` is named before `b.png`, and the tests that pause at the opening of `b.png`
        // count on `a.png` having been copied by then. Keep this order. The assertion leaves only
        // this helper when it fails, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_TRUE(importModule(folder + "/m.mdl", "mdl 1.7;\nimport ::tex::*;\n"
                                                  "export float f(texture_2d t = texture_2d(\"tex/a.png\")) = 0.0;\n"
                                                  "export float g(texture_2d t = texture_2d(\"tex/b.png\")) = 0.0;\n"))
            << ::testing::PrintToString(m_sink->texts());
        m_transaction->commit();
        m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    }

    // The transaction the test works in now. It is replaced after an import, so the export lambdas
    // ask for its pointer at each call rather than keeping one from before the commit.
    rsdk::Handle<rsdk::ITransaction> m_transaction;
};

} // namespace

// Pins the codes of the setters. For an array, -1 is an index past the end and -2 a value that is
// null or of another type; for a structure, -1 is an unknown member and -2 a value of the wrong
// type.
TEST_F(StandInSaverTest, ArraysAndStructuresAreSetByElementAndMember)
{
    auto list = create<rsdk::IDynamic_array>("String[2]");
    ASSERT_TRUE(list);
    // Indices start at 0, so `String[2]` takes 0 and 1, and 2 is the first one refused. The two
    // sets on element 0 have a good index, which leaves the value as the only reason for their -2.
    EXPECT_EQ(list->set_element(1, text("b").get()), 0);
    EXPECT_EQ(list->set_element(2, text("c").get()), -1);
    EXPECT_EQ(list->set_element(0, nullptr), -2);
    EXPECT_EQ(list->set_element(0, create<rsdk::IBoolean>("Boolean").get()), -2);
    // Reads back through a new handle that the value really went in, not only that the code was 0.
    const auto second = rsdk::queryInterface<rsdk::IString>(rsdk::Handle<rsdk::IInterface>(list->get_element(1)).get());
    EXPECT_STREQ(second->get_c_str(), "b");

    auto data = create<rsdk::IStructure>("Mdle_data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->set_value("prototype_name", text("x").get()), 0);
    EXPECT_EQ(data->set_value("missing", text("x").get()), -1);
    EXPECT_EQ(data->set_value("thumbnail_path", create<rsdk::IBoolean>("Boolean").get()), -2);
    // An interface member keeps the object itself.
    EXPECT_FALSE(rsdk::Handle<rsdk::IInterface>(data->get_value("defaults")));
    // The member was empty before, and now gives back the very object that was set. The pointers
    // are compared as `IInterface*`, the type `get_value` hands out, so the comparison is one of
    // identity and not of content.
    EXPECT_EQ(data->set_value("defaults", list.get()), 0);
    EXPECT_EQ(rsdk::Handle<rsdk::IInterface>(data->get_value("defaults")).get(),
              static_cast<rsdk::IInterface*>(list.get()));
}

// Pins the number for each kind of refused list: 5 for a module that is not there, 6 for an
// element that cannot be exported (a function, a module named twice, the builtins), 7 for an empty
// list.
TEST_F(StandInSaverTest, ModuleExportErrorNumbers)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("e.mdl").toStdString();
    const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(path.c_str()));
    // Exports the named elements to the one path and gives the error number. A missing result
    // becomes -1, which equals none of the expected numbers, so it fails the comparison instead of
    // being dereferenced.
    const auto exportNames = [&](const std::vector<std::string>& names) {
        auto list = create<rsdk::IDynamic_array>("String[" + std::to_string(names.size()) + "]");
        for (std::size_t i = 0; i < names.size(); ++i)
            list->set_element(i, text(names[i]).get());
        const rsdk::Handle<const rsdk::IExport_result> result(
            api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        return result ? static_cast<int>(result->get_error_number()) : -1;
    };
    EXPECT_EQ(exportNames({"mdl::src"}), 0);
    // The file is read before the refused exports run, as these aim at the same path. The module
    // is written as its source text, unchanged.
    EXPECT_EQ(SaverTest::readAll(QString::fromStdString(path)),
              "mdl 1.7;\nexport float f(float a = 1.0) = a;\nexport material m(float r = 0.5) = material();\n");
    EXPECT_EQ(exportNames({"mdl::nothing"}), 5);
    EXPECT_EQ(exportNames({"mdl::src::f(float)"}), 6);
    EXPECT_EQ(exportNames({"mdl::src", "mdl::src"}), 6);
    EXPECT_EQ(exportNames({"mdl::<builtins>"}), 6);
    EXPECT_EQ(exportNames({}), 7);
}

// The export finds the module's resources however the source spaces their
// constructors (blanks, line breaks, comments), and a comment names none.
// An export that fails adds nothing: no module, no resource, no folder.
TEST_F(StandInSaverTest, ModuleExportCopiesTheResourcesOrAddsNothing)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    // Exports one module and gives the error number, or -1 when there is no result. It uses the
    // transaction current at the call, so it works for both modules although the transaction is
    // replaced in between.
    const auto exportModule = [&](const std::string& name, const std::string& path) {
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(path.c_str()));
        auto list = create<rsdk::IDynamic_array>("String[1]");
        list->set_element(0, text(name).get());
        const rsdk::Handle<const rsdk::IExport_result> result(
            api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        return result ? static_cast<int>(result->get_error_number()) : -1;
    };
    // Puts the awkward spacings in one source: a texture named only inside a line comment, a block
    // comment between `light_profile` and its parenthesis, and a line break before each file name.
    // The profile stands before the texture, which the failing export below needs.
    const std::string source = "mdl 1.7;\n"
                               "import ::tex::*;\n"
                               "// texture_2d(\"tex/commented.png\")\n"
                               "export material lit(\n"
                               "    light_profile p = light_profile /* its file */ (\n"
                               "        \"lp/a.ies\"),\n"
                               "    texture_2d t = texture_2d(\n"
                               "        \"tex/a.png\", ::tex::gamma_default)\n"
                               ") = material();\n";
    m_folder.write("res/lp/a.ies", "IES");
    m_folder.write("res/tex/a.png", "PNG");
    // The commented texture does exist beside the source. Its absence after the export therefore
    // shows that the comment was not read as a reference, and not merely that there was no file to
    // copy.
    m_folder.write("res/tex/commented.png", "C");
    ASSERT_TRUE(importModule("res/m.mdl", source)) << ::testing::PrintToString(m_sink->texts());
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    QTemporaryDir folder;
    const QDir target(folder.path());
    ASSERT_TRUE(target.mkpath("out"));
    EXPECT_EQ(exportModule("mdl::res::m", target.filePath("out/m.mdl").toStdString()), 0);
    EXPECT_EQ(SaverTest::readAll(target.filePath("out/m.mdl")), source);
    EXPECT_EQ(SaverTest::readAll(target.filePath("out/lp/a.ies")), "IES");
    EXPECT_EQ(SaverTest::readAll(target.filePath("out/tex/a.png")), "PNG");
    EXPECT_FALSE(QFileInfo::exists(target.filePath("out/tex/commented.png")));

    // The profile goes through, the texture not (past a file-size limit).
    m_folder.write("big/lp/a.ies", "IES");
    // 64 KiB against a limit of 16 KiB: the texture's copy cannot be completed, while the 3-byte
    // profile and the short module text stay well below it. The failure thus falls after a
    // resource has been written, which gives the export something to take back.
    m_folder.write("big/tex/a.png", std::string(64 * 1024, 'P'));
    ASSERT_TRUE(importModule("big/m.mdl", source)) << ::testing::PrintToString(m_sink->texts());
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    ASSERT_TRUE(target.mkpath("fail"));
    // A file that was there before the export, to show that taking back does not empty the folder.
    SaverTest::writeFile(target.filePath("fail/keep.txt"), "kept");
    {
        // The limit is held for the export alone; the files the test writes before and after are
        // not under it.
        const TestSupport::FileSizeLimit limit(16 * 1024);
        EXPECT_EQ(exportModule("mdl::big::m", target.filePath("fail/m.mdl").toStdString()), 4);
    }
    // Hidden entries are listed too, so a leftover temporary file with a dotted name would show.
    // Only `keep.txt` may remain: no module, no `lp` with the profile that went through, no `tex`.
    EXPECT_EQ(QDir(target.filePath("fail")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"keep.txt"});
    EXPECT_EQ(SaverTest::readAll(target.filePath("fail/keep.txt")), "kept");
    // Into a folder that is not there: nothing made either.
    EXPECT_EQ(exportModule("mdl::res::m", target.filePath("missing/m.mdl").toStdString()), 4);
    EXPECT_FALSE(QFileInfo::exists(target.filePath("missing")));
}

// A failed export takes back what it made in the folder it exported into,
// held from the start: when that folder is exchanged for a link meanwhile,
// what stands at the link's end keeps every file, whatever its names.
TEST_F(StandInSaverTest, AFailedExportTakesBackOnlyWhatItMadeInItsFolder)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    ASSERT_NO_FATAL_FAILURE(importModuleOfTwoTextures("swap"));
    QTemporaryDir folder;
    const QDir target(folder.path());
    ASSERT_TRUE(target.mkpath("out") && target.mkpath("elsewhere/tex"));
    // Has the name of the resource the export writes first. Taking back by path would follow the
    // link and hit this file.
    SaverTest::writeFile(target.filePath("elsewhere/tex/a.png"), "the user's");
    const std::string out = target.filePath("out").toStdString();
    // At the copy of the second resource the folder exported into is
    // exchanged for a link to the user's folder, and the copy fails.
    TestSupport::OpenPause pause;
    std::string why;
    // The callback runs while the opening of `b.png` is held, when `a.png` has already been copied
    // to `out/tex`. It gives false, which refuses the opening, only when both the rename and the
    // link succeeded. If either fails the opening goes on, the export succeeds, and the check for
    // 4 below reports it. Where such a pause cannot be set up the test is skipped.
    if (!pause.start(m_folder.filePath("swap/tex/b.png"),
                     [&] {
                         return !(::rename(out.c_str(), (out + "-held").c_str()) == 0
                                  && ::symlink(target.filePath("elsewhere").toLocal8Bit().constData(), out.c_str()) == 0);
                     },
                     why))
        GTEST_SKIP() << why;
    const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri((out + "/m.mdl").c_str()));
    auto list = create<rsdk::IDynamic_array>("String[1]");
    list->set_element(0, text("mdl::swap::m").get());
    const rsdk::Handle<const rsdk::IExport_result> result(
        api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
    // Exactly one opening was held. Without this, an export failing for some other reason could
    // pass the checks below with no exchange made.
    ASSERT_EQ(pause.paused(), 1);
    EXPECT_TRUE(result && result->get_error_number() == 4);
    EXPECT_EQ(SaverTest::readAll(target.filePath("elsewhere/tex/a.png")), "the user's");
    // The folder exported into now goes by the name `out-held`. It must be empty: both `tex/a.png`
    // and the `tex` folder were taken back through the folder itself and not through its old path.
    EXPECT_EQ(QDir(target.filePath("out-held")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList()) << "what the export made stayed in its folder";
}

// A file another process puts into a folder a failing export made, while
// the export copies a resource there (at the resource's own name or at
// another), stays: the export takes back only the files it put where
// nothing was and the folders it made, once empty.
TEST_F(StandInSaverTest, AFailedExportLeavesWhatAnotherPutIntoWhatItMade)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    // Larger than the 16 KiB limit set around the export, so the copy of this only texture is cut
    // short after the other process has written its file.
    m_folder.write("race/tex/a.png", std::string(64 * 1024, 'P'));
    ASSERT_TRUE(importModule("race/m.mdl", "mdl 1.7;\nimport ::tex::*;\n"
                                           "export float f(texture_2d t = texture_2d(\"tex/a.png\")) = 0.0;\n"))
        << ::testing::PrintToString(m_sink->texts());
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    // Two rounds: `a.png` is the name the export itself wants, `mine.png` a name it has no
    // interest in. Each starts with a fresh target folder, so the first round leaves nothing for
    // the second.
    for (const QString& name : {QString("a.png"), QString("mine.png")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir folder;
        const QDir target(folder.path());
        ASSERT_TRUE(target.mkpath("out"));
        const QString theirs = target.filePath("out/tex/" + name);
        // The other process writes its file as the copy opens the texture,
        // into the folder the export made for it.
        // Set on the pause's thread, read here once the open it held went on.
        std::atomic<bool> put{false};
        TestSupport::OpenPause pause;
        std::string why;
        // Opening the source texture is the moment at which `out/tex` exists and the copy is not
        // yet in place. The file is written at the first opening only, so a further one would not
        // restore it if the export had wrongly removed it. Giving true lets the opening go on, so
        // the failure comes from the size limit; the six bytes written here are far below that
        // limit.
        if (!pause.start(m_folder.filePath("race/tex/a.png"),
                         [&] {
                             if (!put)
                                 SaverTest::writeFile(theirs, "theirs");
                             put = true;
                             return true;
                         },
                         why))
            GTEST_SKIP() << why;
        const rsdk::Handle<const rsdk::IString> uri(
            api->convert_filename_to_uri(target.filePath("out/m.mdl").toStdString().c_str()));
        auto list = create<rsdk::IDynamic_array>("String[1]");
        list->set_element(0, text("mdl::race::m").get());
        rsdk::Handle<const rsdk::IExport_result> result;
        {
            // The texture's copy is cut short.
            const TestSupport::FileSizeLimit limit(16 * 1024);
            result = rsdk::Handle<const rsdk::IExport_result>(
                api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        }
        // Without the other process's file in place, the checks below would prove nothing.
        ASSERT_TRUE(put);
        EXPECT_TRUE(result && result->get_error_number() == 4);
        EXPECT_EQ(SaverTest::readAll(theirs), "theirs");
        // Only the other process's file is left, with no part of the cut copy beside it. `tex` was
        // made by the export but is not empty, so it stays, and `out` holds nothing else, the
        // module file included.
        EXPECT_EQ(QDir(target.filePath("out/tex")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name});
        EXPECT_EQ(QDir(target.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"tex"});
    }
}

// A resource the failing export wrote where nothing was, and that another
// process replaced since (a file of its own renamed onto the name), stays:
// the export takes back the file it wrote, never another at its name.
TEST_F(StandInSaverTest, AFailedExportLeavesAFileReplacedAtANameItWrote)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    ASSERT_NO_FATAL_FAILURE(importModuleOfTwoTextures("replaced"));
    QTemporaryDir folder;
    const QDir target(folder.path());
    ASSERT_TRUE(target.mkpath("out"));
    // Computed before the pause starts, so that the callback and the export agree on the file
    // meant: the copy of the first resource.
    const std::string written = target.filePath("out/tex/a.png").toStdString();
    // Once the first resource is written, the other process renames its
    // file onto it, and the copy of the second fails.
    std::atomic<bool> replaced = false;
    TestSupport::OpenPause pause;
    std::string why;
    // The new file is first written under another name and then renamed over the export's, so a
    // different file stands at the same name. Giving false then makes the copy of `b.png` fail,
    // which starts the taking back. An export that went by name alone would remove `theirs` here.
    if (!pause.start(m_folder.filePath("replaced/tex/b.png"),
                     [&] {
                         SaverTest::writeFile(target.filePath("out/tex/theirs"), "theirs");
                         replaced = ::rename(target.filePath("out/tex/theirs").toLocal8Bit().constData(),
                                             written.c_str()) == 0;
                         return false;
                     },
                     why))
        GTEST_SKIP() << why;
    const rsdk::Handle<const rsdk::IString> uri(
        api->convert_filename_to_uri(target.filePath("out/m.mdl").toStdString().c_str()));
    auto list = create<rsdk::IDynamic_array>("String[1]");
    list->set_element(0, text("mdl::replaced::m").get());
    const rsdk::Handle<const rsdk::IExport_result> result(
        api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
    ASSERT_EQ(pause.paused(), 1);
    // Tells whether the rename worked. Otherwise the file at `a.png` would still be the export's
    // own and rightly gone.
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(result && result->get_error_number() == 4);
    EXPECT_EQ(SaverTest::readAll(target.filePath("out/tex/a.png")), "theirs") << "the file put at its name went";
    EXPECT_EQ(QDir(target.filePath("out/tex")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.png"});
}

// A resource copied where nothing was whose commit failed once it stood at
// its name (its folder's flush failing, then the door's taking it back) is
// the export's own: the export fails there and takes it back with the
// rest, rather than replacing it by a copy it would not know to take back
// (here the next resource fails, past a file-size limit). Each strike runs
// in a process of its own (this test run again), the door's fault shim
// preloaded.
TEST_F(StandInSaverTest, AResourceItsFailedCommitLeftGoesWithTheFailedExport)
{
    // The test has two roles. With this variable set it is the child process: it makes one export,
    // which must fail, writes down the export's messages and returns, so it does not start runs
    // itself. Without it, it is the parent, which starts the children and looks at the folder they
    // leave.
    if (const char* into = std::getenv("KESTRUNE_STRUCK_EXPORT_INTO")) {
        // The struck export.
        m_folder.write("struck/tex/a.png", "A");
        // Over the limit, so the export fails at the second resource in the runs where no call is
        // struck as well. A child therefore expects 4 whatever the parent asks for.
        m_folder.write("struck/tex/b.png", std::string(64 * 1024, 'B'));
        ASSERT_TRUE(importModule("struck/m.mdl", "mdl 1.7;\nimport ::tex::*;\n"
                                                 "export float f(texture_2d t = texture_2d(\"tex/a.png\")) = 0.0;\n"
                                                 "export float g(texture_2d t = texture_2d(\"tex/b.png\")) = 0.0;\n"))
            << ::testing::PrintToString(m_sink->texts());
        m_transaction->commit();
        m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
        const rsdk::Handle<rsdk::IExport_api> api(
            static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
        ASSERT_TRUE(api);
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri((std::string(into) + "/m.mdl").c_str()));
        auto list = create<rsdk::IDynamic_array>("String[1]");
        list->set_element(0, text("mdl::struck::m").get());
        rsdk::Handle<const rsdk::IExport_result> result;
        {
            const TestSupport::FileSizeLimit limit(16 * 1024);
            result = rsdk::Handle<const rsdk::IExport_result>(
                api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->get_error_number(), 4u);
        // The messages go to the parent through a file, one to a line. It is written after the
        // size limit has ended, and it lies beside the export's folder, so it does not count as
        // something the export left.
        std::string answer;
        for (std::size_t i = 0; i < result->get_messages_length(); ++i)
            answer += std::string(result->get_message(i)) + "\n";
        SaverTest::writeFile(QString::fromLocal8Bit(std::getenv("KESTRUNE_STRUCK_EXPORT_ANSWER")), answer);
        return;
    }
    if (!RendererTest::hasFaultShim())
        GTEST_SKIP() << "built without the door's fault shim";
    QTemporaryDir folder;
    const QString out = folder.filePath("out");
    const QString answer = folder.filePath("answer");
    const std::string steps = folder.filePath("steps").toStdString();
    // The export struck as the variables say, into an empty folder: whether
    // it answered as it should.
    const auto run = [&](std::vector<std::string> variables) {
        QDir(out).removeRecursively();
        QFile::remove(answer);
        EXPECT_TRUE(QDir().mkpath(out));
        variables.push_back("KESTRUNE_FAULT_FOLDER=" + out.toStdString());
        variables.push_back("KESTRUNE_STRUCK_EXPORT_INTO=" + out.toStdString());
        variables.push_back("KESTRUNE_STRUCK_EXPORT_ANSWER=" + answer.toStdString());
        return RendererTest::struckRunPassed(RendererTest::startStruckRun(variables));
    };
    // A first run without a strike, which records the calls made, one name to a line. The strikes
    // below refer to calls by their place in this record, counted from 1, and so count on a later
    // run making the same calls up to the one struck.
    ASSERT_TRUE(run({"KESTRUNE_FAULT_STEPS=" + steps}));
    std::vector<std::string> names;
    std::ifstream counted(steps);
    for (std::string line; std::getline(counted, line);)
        names.push_back(line);
    // The flush of the folder the first resource was put in.
    std::size_t at = 0;
    // Finds the first `fsync` that follows a call putting a file at its name. For the record
    // `fsync`, `linkat`, `fsync`, the first is passed over since nothing is placed yet, `placed`
    // becomes 2, and `at` becomes 3, which ends the loop. `at` staying 0 means no such flush was
    // found.
    for (std::size_t step = 1, placed = 0; step <= names.size() && at == 0; ++step) {
        if (names[step - 1] == "linkat" || names[step - 1] == "renameat2")
            placed = step;
        else if (placed != 0 && names[step - 1] == "fsync")
            at = step;
    }
    ASSERT_NE(at, 0u) << "the export put no resource in place";
    // The second strike at each of the first calls after the flush (one of
    // them is the door's taking back of the file): each failed export
    // leaves nothing.
    std::size_t stood = 0;
    // Four runs, for the calls right after the flush: with `at` 3 these are 4 to 7. Which of them
    // takes the file back is not known here, so each is struck in turn.
    for (std::size_t then = at + 1; then <= at + 4; ++then) {
        SCOPED_TRACE("the flush at call " + std::to_string(at) + " failing, then call " + std::to_string(then));
        EXPECT_TRUE(run({"KESTRUNE_FAULT_AT=" + std::to_string(at), "KESTRUNE_FAULT_STRIKE=fail",
                         "KESTRUNE_FAULT_THEN=fail", "KESTRUNE_FAULT_THEN_AT=" + std::to_string(then)}));
        // Tells from the export's words whether this strike left the resource at its name. The
        // test depends on that wording: if the message changes, `stood` stays 0 and the last check
        // fails.
        const std::string said = SaverTest::readAll(answer);
        if (said.find("the new file stands at") != std::string::npos)
            ++stood;
        // Lists the whole tree below the folder, hidden and system entries included, with relative
        // paths, so a failure names precisely what stayed.
        QStringList left;
        QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            left << QDir(out).relativeFilePath(it.next());
        EXPECT_EQ(left.join(' ').toStdString(), "") << "the failed export left what it made; it answered " << said;
    }
    // At least one of the strikes must have brought about the case the test is for; the empty
    // folders alone could also come from strikes that missed it.
    EXPECT_GT(stood, 0u) << "no second strike left the resource standing";
}

// A resource path that stays inside the module's folder is carried however
// it is spelled: the file is copied to where the path leads, and the
// folders the path passes through are made beside the exported module, so
// that the path leads to the copy there as it led to the file beside the
// source. A path that climbs out is left; one whose way cannot be made
// fails the export, which adds nothing.
TEST_F(StandInSaverTest, ModuleExportCarriesResourcePathsHoweverSpelled)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    // The error number of exporting one module, or -1 without a result, as no expected number is
    // negative.
    const auto exportModule = [&](const std::string& name, const std::string& path) {
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(path.c_str()));
        auto list = create<rsdk::IDynamic_array>("String[1]");
        list->set_element(0, text(name).get());
        const rsdk::Handle<const rsdk::IExport_result> result(
            api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        return result ? static_cast<int>(result->get_error_number()) : -1;
    };
    // Six spellings that end inside the module's folder. `a/b/../../tex/d.png`, for one, comes to
    // `tex/d.png` but passes through `a` and `a/b`, so these folders must stand beside the
    // exported module too. The files' contents, A to F, are listed below in the same order.
    const std::vector<std::string> spelled = {"sub/../tex/a.png", "./tex/b.png", "tex/./c.png", "a/b/../../tex/d.png",
                                              "sub/../sub/e.png", "lp//f.ies"};
    std::string source = "mdl 1.7;\nimport ::tex::*;\n";
    for (std::size_t i = 0; i < spelled.size(); ++i)
        source += "export float f" + std::to_string(i) + "(texture_2d t = texture_2d(\"" + spelled[i] + "\")) = 0.0;\n";
    // Climbs out: from `spelled`, `sub/../..` is the folder above it, where `far.png` is written.
    // The file exists, so not copying it is a choice and not a failed look-up.
    source += "export float out(texture_2d t = texture_2d(\"sub/../../far.png\")) = 0.0;\n";
    m_folder.write("spelled/tex/a.png", "A");
    m_folder.write("spelled/tex/b.png", "B");
    m_folder.write("spelled/tex/c.png", "C");
    m_folder.write("spelled/tex/d.png", "D");
    m_folder.write("spelled/sub/e.png", "E");
    m_folder.write("spelled/lp/f.ies", "F");
    // Written only so that `a/b` exists beside the source: the path through it leads nowhere on
    // disk otherwise.
    m_folder.write("spelled/a/b/kept.txt", "");
    m_folder.write("far.png", "FAR");
    ASSERT_TRUE(importModule("spelled/m.mdl", source)) << ::testing::PrintToString(m_sink->texts());
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    QTemporaryDir folder;
    const QDir target(folder.path());
    ASSERT_TRUE(target.mkpath("out"));
    EXPECT_EQ(exportModule("mdl::spelled::m", target.filePath("out/m.mdl").toStdString()), 0);
    // The source keeps its spellings; the export makes the paths work and does not rewrite them.
    EXPECT_EQ(SaverTest::readAll(target.filePath("out/m.mdl")), source);
    const std::vector<std::string> contents = {"A", "B", "C", "D", "E", "F"};
    // Reads the copies through the paths as spelled, not in their shortened form, so the folders
    // on the way are checked along with the files.
    for (std::size_t i = 0; i < spelled.size(); ++i)
        EXPECT_EQ(SaverTest::readAll(target.filePath("out/" + QString::fromStdString(spelled[i]))), contents[i])
            << spelled[i];
    // Where `out/sub/../../far.png` would lead: beside `out`, not in it.
    EXPECT_FALSE(QFileInfo::exists(target.filePath("far.png")));

    // A file where the path passes through a folder: no way to the copy.
    ASSERT_TRUE(target.mkpath("blocked"));
    // `sub/../tex/a.png` needs `sub` to be a folder, and a file has its name. The export must
    // neither replace that file nor leave the module or other resources beside it.
    SaverTest::writeFile(target.filePath("blocked/sub"), "a file");
    EXPECT_EQ(exportModule("mdl::spelled::m", target.filePath("blocked/m.mdl").toStdString()), 4);
    EXPECT_EQ(QDir(target.filePath("blocked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sub"});
}

// A resource that many references name is written beside the exported
// module once: the writes into its folder are those of a module naming it
// once.
TEST_F(StandInSaverTest, ModuleExportWritesAResourceOnceHoweverOftenItIsNamed)
{
    const rsdk::Handle<rsdk::IExport_api> api(
        static_cast<rsdk::IExport_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ExportApi)));
    ASSERT_TRUE(api);
    QTemporaryDir folder;
    const QDir target(folder.path());
    /// The file events in the texture folder while the module of the given
    /// number of references to one texture is exported.
    const auto eventsOfExport = [&](int references) {
        const std::string name = "many" + std::to_string(references);
        std::string source = "mdl 1.7;\nimport ::tex::*;\n";
        for (int i = 0; i < references; ++i)
            source += "export float f" + std::to_string(i) + "(texture_2d t = texture_2d(\"tex/a.png\")) = 0.0;\n";
        m_folder.write(name + "/tex/a.png", "PNG");
        EXPECT_TRUE(importModule(name + "/m.mdl", source)) << ::testing::PrintToString(m_sink->texts());
        m_transaction->commit();
        m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
        const QString texFolder = target.filePath(QString::fromStdString(name) + "/tex");
        // Made ahead of the export because a watch can only be put on a folder that exists.
        EXPECT_TRUE(QDir().mkpath(texFolder));
        // Non-blocking, so that the reading loop below ends once the queued events are used up
        // instead of waiting for more.
        const int watch = ::inotify_init1(IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        // Counts files made, renamed into the folder, or closed after writing. Reading `a.png`
        // back before the events are fetched adds none, since closing a file opened for reading is
        // not among them.
        EXPECT_GE(::inotify_add_watch(watch, texFolder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE),
                  0);
        const rsdk::Handle<const rsdk::IString> uri(
            api->convert_filename_to_uri(target.filePath(QString::fromStdString(name) + "/m.mdl").toLocal8Bit().constData()));
        auto list = create<rsdk::IDynamic_array>("String[1]");
        list->set_element(0, text("mdl::" + name + "::m").get());
        const rsdk::Handle<const rsdk::IExport_result> result(
            api->export_elements(m_transaction.get(), uri->get_c_str(), list.get(), nullptr));
        EXPECT_TRUE(result && result->get_error_number() == 0);
        EXPECT_EQ(SaverTest::readAll(texFolder + "/a.png"), "PNG");
        int events = 0;
        alignas(inotify_event) char buffer[16 * 1024];
        // One read may bring several events, each a header followed by `len` bytes of name, so the
        // step to the next is the sum of both. With a 16-byte header and a name field of 16, the
        // next event starts 32 bytes on. The buffer is aligned for the header because it is read
        // in place.
        for (ssize_t size; (size = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + size; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                ++events;
        ::close(watch);
        return events;
    };
    // The two counts are compared with each other, so the test does not depend on how many events
    // a single write takes. The check above 0 keeps a watch that saw nothing from passing as 0
    // equal to 0.
    const int once = eventsOfExport(1);
    EXPECT_GT(once, 0);
    EXPECT_EQ(eventsOfExport(3), once);
}

// Pins the factories' codes. For materials: -3 the module exists already, -1 its name is not
// valid, -6 a parameter path the prototype lacks, -5 a prototype that is no material or an array
// without entries. For variants an existing module gives 1 instead, and not a negative code.
TEST_F(StandInSaverTest, MaterialsAndVariantsFactoryCodes)
{
    rsdk::IMdl_factory* factory = context().getMdlFactory();
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::made", materialData("mdl::src::m(float)", {"r"}).get()), 0);
    // The data is good on its own, so the name taken by the line before is the one reason for the
    // refusal. The refused calls below can all use `::other`, since none of them makes that
    // module.
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::made", materialData("mdl::src::m(float)", {}).get()), -3);
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::1x", materialData("mdl::src::m(float)", {}).get()), -1);
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::other", materialData("mdl::src::m(float)", {"q"}).get()),
              -6);
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::other", materialData("mdl::src::f(float)", {}).get()),
              -5);
    EXPECT_EQ(factory->create_materials(m_transaction.get(), "::other",
                                        create<rsdk::IDynamic_array>("Material_data[0]").get()),
              -5);
    // The new material is found under the name `materialData` gives it, `copy`, and its signature
    // has the one parameter exposed through path `r`.
    const rsdk::Handle<const rsdk::IInterface> made(m_transaction->access("mdl::made::copy(float)"));
    EXPECT_TRUE(made);

    // Built by hand because a variant has its own name member, `variant_name`, and this one sets
    // nothing beyond that and its prototype.
    auto variants = create<rsdk::IDynamic_array>("Variant_data[1]");
    auto variant = elementAt(*variants, 0);
    variant->set_value("variant_name", text("v").get());
    variant->set_value("prototype_name", text("mdl::src::f(float)").get());
    EXPECT_EQ(factory->create_variants(m_transaction.get(), "::variants", variants.get()), 0);
    EXPECT_EQ(factory->create_variants(m_transaction.get(), "::variants", variants.get()), 1);
    EXPECT_TRUE(rsdk::Handle<const rsdk::IInterface>(m_transaction->access("mdl::variants::v(float)")));
}

// Pins the MDLE export's codes: -1 for an empty file name, -2 for a prototype that is not there,
// -3 for a file that cannot be written.
TEST_F(StandInSaverTest, MdleExportCodes)
{
    const rsdk::Handle<rsdk::IMdle_api> api(
        static_cast<rsdk::IMdle_api*>(context().getNeuray()->get_api_component(rsdk::Iid::MdleApi)));
    ASSERT_TRUE(api);
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("a.mdle").toStdString();
    auto data = create<rsdk::IStructure>("Mdle_data");
    data->set_value("prototype_name", text("mdl::src::f(float)").get());
    EXPECT_EQ(api->export_mdle(m_transaction.get(), path.c_str(), data.get(), nullptr), 0);
    EXPECT_EQ(api->export_mdle(m_transaction.get(), "", data.get(), nullptr), -1);
    // The path goes on below `a.mdle`, which the first export wrote as a file, so nothing can be
    // made there.
    EXPECT_EQ(api->export_mdle(m_transaction.get(), (path + "/no/such").c_str(), data.get(), nullptr), -3);
    // The same structure is used again with only the prototype changed, and the path is the one
    // that worked, so -2 can come only from the prototype.
    data->set_value("prototype_name", text("mdl::src::none()").get());
    EXPECT_EQ(api->export_mdle(m_transaction.get(), path.c_str(), data.get(), nullptr), -2);
}

TEST_F(StandInSaverTest, CompiledMaterialsAreTheArgumentTree)
{
    ASSERT_TRUE(importModule("cm.mdl", "mdl 1.7;\nexport float f(float a = 1.0) = a;\n"
                                       "export material m2(float r = 0.5, float s = 0.5) = material();\n"));
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    // Taken after the last replacement of `m_transaction` in this test, so the plain pointer stays
    // good to the end.
    rsdk::ITransaction* transaction = m_transaction.get();
    const rsdk::Handle<rsdk::IExpression_factory> expressions(
        context().getMdlFactory()->create_expression_factory(transaction));
    const auto function = rsdk::Handle<const rsdk::IInterface>(transaction->access("mdl::cm::f(float)"))
                              .as<const rsdk::IFunction_definition>();
    const auto material = rsdk::Handle<const rsdk::IInterface>(transaction->access("mdl::cm::m2(float,float)"))
                              .as<const rsdk::IMaterial_definition>();
    ASSERT_TRUE(function && material);
    rsdk::Handle<rsdk::IFunction_call> call(function->create_function_call(nullptr));
    // Stored because an expression refers to a call by its database name: `create_call("call_f")`
    // below holds the name, not the object.
    ASSERT_EQ(transaction->store(call.get(), "call_f"), 0);
    // Makes an instance of `m2` whose `r` is the stored call. With `both`, `s` is the same call,
    // so it is used twice; otherwise `s` is not given and falls back to its default of 0.5.
    const auto instance = [&](bool both) {
        rsdk::Handle<rsdk::IExpression_list> arguments(expressions->create_expression_list());
        rsdk::Handle<rsdk::IExpression_call> use(expressions->create_call("call_f"));
        arguments->add_expression("r", use.get());
        if (both)
            arguments->add_expression("s", use.get());
        return rsdk::Handle<rsdk::IMaterial_instance>(material->create_material_instance(arguments.get()));
    };
    // The kind of a named argument, or -1 if the list has none of that name, so that a missing
    // argument fails the comparison.
    const auto kindOf = [](const rsdk::IExpression_list& list, const char* name) {
        const rsdk::Handle<const rsdk::IExpression> expression(list.get_expression(name));
        return expression ? static_cast<int>(expression->get_kind()) : -1;
    };

    // One use: a direct call of the called element's definition, with its
    // arguments.
    {
        // Compiled straight from an instance that was not stored; the second case goes by way of
        // the database.
        const rsdk::Handle<rsdk::ICompiled_material> compiled(instance(false)->create_compiled_material(0, nullptr));
        ASSERT_TRUE(compiled);
        const rsdk::Handle<const rsdk::IExpression_direct_call> body(compiled->get_body());
        EXPECT_STREQ(body->get_definition(), "mdl::cm::m2(float,float)");
        const rsdk::Handle<const rsdk::IExpression_list> arguments(body->get_arguments());
        EXPECT_EQ(kindOf(*arguments, "r"), rsdk::IExpression::EK_DIRECT_CALL);
        // `s` was not given, so its default appears as a constant. The call used once stands in
        // place and needs no temporary.
        EXPECT_EQ(kindOf(*arguments, "s"), rsdk::IExpression::EK_CONSTANT);
        EXPECT_EQ(compiled->get_temporary_count(), 0u);
        const auto direct = rsdk::Handle<const rsdk::IExpression>(arguments->get_expression("r"))
                                .as<const rsdk::IExpression_direct_call>();
        EXPECT_STREQ(direct->get_definition(), "mdl::cm::f(float)");
        // The tree goes on into the call: `f` was created without arguments, so its `a` is the
        // default, a constant.
        EXPECT_EQ(kindOf(*rsdk::Handle<const rsdk::IExpression_list>(direct->get_arguments()), "a"),
                  rsdk::IExpression::EK_CONSTANT);
    }
    // Two uses: one temporary.
    {
        rsdk::Handle<rsdk::IMaterial_instance> stored = instance(true);
        ASSERT_EQ(transaction->store(stored.get(), "inst"), 0);
        const auto accessed =
            rsdk::Handle<const rsdk::IInterface>(transaction->access("inst")).as<const rsdk::IMaterial_instance>();
        const rsdk::Handle<rsdk::ICompiled_material> compiled(accessed->create_compiled_material(0, nullptr));
        ASSERT_TRUE(compiled);
        const rsdk::Handle<const rsdk::IExpression_list> arguments(
            rsdk::Handle<const rsdk::IExpression_direct_call>(compiled->get_body())->get_arguments());
        // Both arguments point to the temporary, and the direct call itself is found there. With
        // one temporary in all, index 1 is the first past the end and gives nothing.
        EXPECT_EQ(kindOf(*arguments, "r"), rsdk::IExpression::EK_TEMPORARY);
        EXPECT_EQ(kindOf(*arguments, "s"), rsdk::IExpression::EK_TEMPORARY);
        ASSERT_EQ(compiled->get_temporary_count(), 1u);
        const rsdk::Handle<const rsdk::IExpression> temporary(compiled->get_temporary(0));
        EXPECT_EQ(temporary->get_kind(), rsdk::IExpression::EK_DIRECT_CALL);
        EXPECT_FALSE(rsdk::Handle<const rsdk::IExpression>(compiled->get_temporary(1)));

        // A called element gone: nothing compiles.
        ASSERT_EQ(transaction->remove("call_f"), 0);
        EXPECT_FALSE(rsdk::Handle<rsdk::ICompiled_material>(accessed->create_compiled_material(0, nullptr)));
    }
}

TEST_F(StandInSaverTest, ModulesListTheResourcesTheirDefaultsName)
{
    // Only `b.ies` is written; `missing.ies` is named by the module but does not exist, and the
    // import must succeed all the same.
    m_folder.write("res/b.ies", "IES");
    ASSERT_TRUE(importModule("res.mdl", "mdl 1.7;\n"
                                        "export float f(light_profile p = light_profile(\"res/b.ies\"),\n"
                                        "    light_profile q = light_profile(\"res/missing.ies\"),\n"
                                        "    bsdf_measurement b = bsdf_measurement()) = 0.0;\n"));
    m_transaction->commit();
    m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    const auto module =
        rsdk::Handle<const rsdk::IInterface>(m_transaction->access("mdl::res")).as<const rsdk::IModule>();
    ASSERT_TRUE(module);
    // Resources without a file name are no resources of the module.
    ASSERT_EQ(module->get_resources_count(), 2u);
    EXPECT_FALSE(rsdk::Handle<const rsdk::IValue_resource>(module->get_resource(2)));
    // The resources come in the order of the parameters: `p` with the file, then `q` without it.
    const rsdk::Handle<const rsdk::IValue_resource> found(module->get_resource(0));
    const rsdk::Handle<const rsdk::IValue_resource> missing(module->get_resource(1));
    EXPECT_EQ(rsdk::Handle<const rsdk::IType>(found->get_type())->get_kind(), rsdk::IType::TK_LIGHT_PROFILE);
    // A resource value holds the name of a database element, not a file name; the file is asked of
    // the element found under it.
    const auto element = [&](const rsdk::IValue_resource& value) {
        return rsdk::Handle<const rsdk::IInterface>(m_transaction->access(value.get_value()))
            .as<const rsdk::ILightprofile>();
    };
    ASSERT_TRUE(element(*found));
    // Compared in canonical form, as the two paths may differ in links or dots and still mean the
    // same file.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(element(*found)->get_filename())).canonicalFilePath(),
              QFileInfo(QString::fromStdString(m_folder.filePath("res/b.ies"))).canonicalFilePath());
    // A resource whose file is missing has an element all the same; only its file name is null,
    // which is how the two cases are told apart.
    ASSERT_TRUE(element(*missing));
    EXPECT_EQ(element(*missing)->get_filename(), nullptr);
}
