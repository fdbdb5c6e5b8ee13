// The module manager's announcement of each module a chain of imports
// loads, under every listener action: the walk goes on only while the
// manager lives, and what it registered equals what a fresh import of the
// same chain registers. A slot announcing again imports another module
// from inside the announcement; the thread a slot waits for looks modules
// up (safe on several threads); a slot's exception reaches the caller of
// the import once every module of the chain is announced. The same holds
// for the scan of a search path's files.
#include "../MDLFixtures.h"

#include "support/AnnouncementSlotEdits.h"

#include <algorithm>

using namespace Ptv::IRay;

namespace {

class ModuleManagerFixture : public RendererTest::MDLFixture
{
protected:
    void closeOwner()
    {
        m_manager->stop();
        m_manager->release();
        m_manager.reset();
    }
    static std::vector<std::string> names(const std::vector<MDLModule::SPtr>& modules)
    {
        std::vector<std::string> result;
        for (const auto& module : modules)
            result.push_back(module->getDatabaseName());
        std::sort(result.begin(), result.end());
        return result;
    }
};

class ModuleAnnouncementsTest : public ModuleManagerFixture, public testing::WithParamInterface<std::size_t>
{
};

using ModuleScanAnnouncementsTest = ModuleManagerFixture;

} // namespace

TEST_P(ModuleAnnouncementsTest, TheImportWalkGoesOnOnlyWhileTheManagerLives)
{
    const TestSupport::AnnouncementSlotEdit& edit = TestSupport::listenerActions().at(GetParam());
    // a imports b, b imports c: c is announced first, while a and b still
    // wait on the walk's stack.
    m_folder.write("chain/c.mdl", "mdl 1.7;\nexport float fc() = 0.0;\n");
    m_folder.write("chain/b.mdl", "mdl 1.7;\nimport ::chain::c::*;\nexport float fb() = 0.0;\n");
    m_folder.write("chain/a.mdl", "mdl 1.7;\nimport ::chain::b::*;\nexport float fa() = 0.0;\n");
    m_folder.write("side.mdl", "mdl 1.7;\nexport float fs() = 0.0;\n");
    m_folder.write("again.mdl", "mdl 1.7;\nexport float fg() = 0.0;\n");

    TestSupport::AnnouncementWorld world;
    // The manager is the context's alone: dropping it is ending its owner.
    world.dropEmitter = [&] { closeOwner(); };
    world.closeOwner = [&] { closeOwner(); };
    world.addSibling = [&] { modules()->importModule(m_folder.filePath("side.mdl")); };
    world.removeSibling = [&] { modules()->takeModule("mdl::side"); };

    auto manager = modules();
    MDLModuleMgr* raw = manager.get();
    world.emitAgain = [&] { raw->importModule(m_folder.filePath("again.mdl")); };
    world.waitForOther = [raw] {
        TestSupport::waitForAnotherThread([raw] {
            EXPECT_TRUE(raw->getModule("mdl::chain::c"));
            EXPECT_FALSE(raw->getModules().empty());
        });
    };
    std::vector<std::string> announced;
    bool fired = false;
    QMetaObject::Connection connection;
    const std::function<void()> disconnect = [&] { QObject::disconnect(connection); };
    connection = QObject::connect(raw, &MDLModuleMgr::signalMDLModuleAdded, [&](const MDLModule::SPtr& module) {
        if (module->getDatabaseName().rfind("mdl::chain::", 0) == 0)
            announced.push_back(module->getDatabaseName());
        if (fired)
            return;
        fired = true;
        edit.edit(world, disconnect);
    });
    std::weak_ptr<MDLModuleMgr> watched = manager;
    // The test holds no handle on the manager while the walk runs.
    manager.reset();
    MDLModule::SPtr imported;
    TestSupport::runStepUnderAction(edit.throwsOut, true,
                                    [&] { imported = raw->importModule(m_folder.filePath("chain/a.mdl")); });
    EXPECT_TRUE(fired);
    if (!m_manager) {
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(announced, std::vector<std::string>{"mdl::chain::c"}) << "nothing announced past the end";
        return;
    }
    if (!edit.throwsOut) {
        ASSERT_TRUE(imported);
    }
    // The manager left is usable: a later import is announced.
    const std::size_t heard = announced.size();
    m_folder.write("chain/later.mdl", "mdl 1.7;\nexport float fl() = 0.0;\n");
    EXPECT_TRUE(raw->importModule(m_folder.filePath("chain/later.mdl")));
    EXPECT_EQ(announced.size(), heard + (std::string(edit.name) == "revokes itself" ? 0 : 1));
    if (!announced.empty() && announced.back() == "mdl::chain::later")
        announced.pop_back();
    QObject::disconnect(connection);
    // A fresh manager's import of the same chain registers the same modules
    // (the sibling aside).
    std::vector<std::string> expected = {"mdl::chain::a", "mdl::chain::b", "mdl::chain::c"};
    std::vector<std::string> got;
    for (const std::string& name : names(modules()->getModules())) {
        if (name.rfind("mdl::chain::", 0) == 0 && name != "mdl::chain::later")
            got.push_back(name);
    }
    EXPECT_EQ(got, expected);
    // A slot that revoked itself heard the first module only; one that
    // threw heard them all, the exception coming after the last.
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, std::string(edit.name) == "revokes itself" ? std::vector<std::string>{"mdl::chain::c"}
                                                                     : expected);
}

TEST_F(ModuleScanAnnouncementsTest, TheScanOfASearchPathGoesOnPastASlotThatThrowsAndStopsWhenOneEndsTheManager)
{
    // Three files of a new search path, each a module of its own.
    RendererTest::MDLSearchFolder scanned;
    for (const char* name : {"x", "y", "z"})
        scanned.write(std::string("scan/") + name + ".mdl",
                      std::string("mdl 1.7;\nexport float f") + name + "() = 0.0;\n");
    const std::vector<std::string> expected = {"mdl::scan::x", "mdl::scan::y", "mdl::scan::z"};
    auto manager = modules();
    MDLModuleMgr* raw = manager.get();
    manager.reset();

    // Every announcement throws: each file is imported and announced all
    // the same, and the first exception reaches the caller.
    std::vector<std::string> announced;
    QMetaObject::Connection connection =
        QObject::connect(raw, &MDLModuleMgr::signalMDLModuleAdded, [&](const MDLModule::SPtr& module) {
            announced.push_back(module->getDatabaseName());
            throw std::runtime_error(TestSupport::listenerFailureText() + std::to_string(announced.size()));
        });
    try {
        raw->addSearchPaths({scanned.path()});
        ADD_FAILURE() << "the slot's exception did not reach the caller";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), TestSupport::listenerFailureText() + std::string("1"));
    }
    QObject::disconnect(connection);
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, expected);
    std::vector<std::string> registered;
    for (const std::string& name : names(raw->getModules())) {
        if (name.rfind("mdl::scan::", 0) == 0)
            registered.push_back(name);
    }
    EXPECT_EQ(registered, expected);

    // A slot that ends the manager at the first file's announcement ends
    // the scan: nothing is imported past the manager's end.
    RendererTest::MDLSearchFolder ended;
    for (const char* name : {"u", "v", "w"})
        ended.write(std::string("end/") + name + ".mdl", std::string("mdl 1.7;\nexport float f") + name + "() = 0.0;\n");
    std::vector<std::string> heard;
    connection = QObject::connect(raw, &MDLModuleMgr::signalMDLModuleAdded, [&](const MDLModule::SPtr& module) {
        heard.push_back(module->getDatabaseName());
        if (m_manager)
            closeOwner();
    });
    std::weak_ptr<MDLModuleMgr> watched = modules();
    raw->addSearchPaths({ended.path()});
    EXPECT_FALSE(m_manager);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(heard.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Edits, ModuleAnnouncementsTest,
                         testing::Range<std::size_t>(0, TestSupport::listenerActions().size()),
                         TestSupport::listenerActionName);
