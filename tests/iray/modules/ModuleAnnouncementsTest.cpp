// The module manager's announcement of each module a chain of imports
// loads, under every listener action: the walk goes on only while the
// manager lives, and what it registered equals what a fresh import of the
// same chain registers. A slot announcing again imports another module
// from inside the announcement; the thread a slot waits for looks modules
// up (safe on several threads); a slot's exception reaches the caller of
// the import.
#include "../MDLFixtures.h"

#include "support/AnnouncementSlotEdits.h"

#include <algorithm>

using namespace Ptv::IRay;

namespace {

class ModuleAnnouncementsTest : public RendererTest::MDLFixture, public testing::WithParamInterface<std::size_t>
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
    // threw too: the modules not announced yet stay unannounced.
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, std::string(edit.name) == "revokes itself" || edit.throwsOut
                             ? std::vector<std::string>{"mdl::chain::c"}
                             : expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, ModuleAnnouncementsTest,
                         testing::Range<std::size_t>(0, TestSupport::listenerActions().size()),
                         TestSupport::listenerActionName);
