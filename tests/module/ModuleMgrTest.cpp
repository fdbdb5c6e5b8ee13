/*
 * Checks how files below search paths become named modules, how a module's registry answers for
 * its plug-in descriptions, and how a graph definition relays what those registries announce. The
 * fixture writes a small tree of empty files into a temporary directory, and a test manager makes
 * modules from them while counting its calls. Listeners record what is announced, so the tests can
 * compare the stored state with the signals. Several tests let a listener change or even end the
 * object that is announcing: nested changes of the same kind are refused, and an ended object ends
 * the operation.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "module/CustomModule.h"
#include "module/GraphDefinition.h"
#include "module/ModuleMgr.h"
#include "module/ModulePaths.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"

namespace {

using namespace Ptv::Module;

/// Every file under a directory is a module, except files ending ".bad";
/// names are the relative name below "::".
class TestModuleMgr : public ModuleMgr
{
public:
    std::shared_ptr<Module> createModule(const std::string& name, const std::string& absolutePath) override
    {
        // Counted before the refusal, so a ".bad" file raises the count too. The tests read from
        // it how often a file was asked for, not how many modules came of it.
        ++created;
        // The length is tested first because size() - 4 would wrap around on a shorter path, and
        // compare throws when its start lies past the end.
        if (absolutePath.size() >= 4 && absolutePath.compare(absolutePath.size() - 4, 4, ".bad") == 0)
            return nullptr;
        // A module file may declare a name of its own.
        return std::make_shared<CustomModule>(ownNamePrefix + name, absolutePath);
    }
    std::vector<std::string> listModuleFiles(const std::string& directory) override
    {
        std::vector<std::string> files;
        listFiles(files, directory, {}, true);
        // Sorting fixes the order in which files are loaded, whatever order the file system lists
        // them in.
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string makeModuleName(const std::string& relativeName) override { return "::" + relativeName; }
    void onUnloadAll() override { ++unloadHooks; }
    void reservedHook() override { ++reservedHooks; }

    /// Put before the name made from the file, when not empty.
    std::string ownNamePrefix;
    int created = 0;
    int unloadHooks = 0;
    int reservedHooks = 0;
};

class ModuleMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = temp.path().toStdString();
        // Empty files are enough, since createModule looks at the path alone. The tree holds a
        // directory with a dot in its name, a refused file, a directory "/library" whose name
        // begins like "/lib", and "/other", which no test makes a search path.
        for (const char* file : {"/lib/a/b.mdl", "/lib/x.old/c", "/lib/x.old/d", "/lib/skip.bad", "/library/m.mdl",
                                 "/other/z.mdl"}) {
            const QString path = QString::fromStdString(root + file);
            // Opening for writing creates the file but not its directories, so these must come
            // first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            // A failure here is fatal in SetUp, and gtest then skips the test body instead of
            // running it on half a tree.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Names are enough for additions, but removed modules are kept as shared pointers. They
        // stay alive after the manager has let go of them, so a test can still compare the object
        // and read its name.
        added = mgr.moduleAdded.connect([this](const std::shared_ptr<Module>& m) { addedNames.push_back(m->getName()); });
        removed = mgr.moduleRemoved.connect(
            [this](const std::shared_ptr<Module>& m) { removedModules.push_back(m); });
    }

    std::vector<std::string> moduleNames() const
    {
        std::vector<std::string> names;
        // The walk hands out weak pointers, and each is locked while the manager still holds its
        // module. The names are sorted afterwards so that no test depends on the order of the
        // walk.
        mgr.forAllModules([&names](const std::weak_ptr<Module>& m) {
            names.push_back(m.lock()->getName());
            return true;
        });
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the manager and so destroyed after it: the directory and its files last as
    // long as the modules made from them.
    QTemporaryDir temp;
    std::string root;
    TestModuleMgr mgr;
    std::vector<std::string> addedNames;
    std::vector<std::shared_ptr<Module>> removedModules;
    // The connections come last and are destroyed first. Their functions write to the two vectors
    // above, so they must be cut before those and the manager go. Dropping a connection is also
    // how a test stops a listener.
    std::shared_ptr<ModuleMgr::ModuleSignal::Connection> added;
    std::shared_ptr<ModuleMgr::ModuleSignal::Connection> removed;
};

TEST_F(ModuleMgrTest, NamesFromSearchPaths)
{
    // The trailing slash is dropped before the path is stored, and the questions below are cleaned
    // in the same way: "/lib/a/.." is "/lib" again.
    EXPECT_TRUE(mgr.addSearchPath(root + "/lib/"));
    EXPECT_TRUE(mgr.hasSearchPath(root + "/lib"));
    EXPECT_TRUE(mgr.hasSearchPath(root + "/lib/a/.."));
    EXPECT_EQ(mgr.getSearchPaths(), std::vector<std::string>{root + "/lib"});
    // The search path is taken off, then the extension, and each slash becomes "::". "a/b.mdl"
    // turns into "a::b", and makeModuleName puts "::" before it.
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/lib/a/b.mdl"), "::a::b");
    // The extension is cut from the file name only: no collision.
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/lib/x.old/c"), "::x.old::c");
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/lib/x.old/d"), "::x.old::d");
    // A file below no search path is named by its absolute path. The next line shows that the path
    // is cleaned first: it begins with "/lib" but leads to "/other".
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/other/z.mdl"), root + "/other/z.mdl");
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/lib/../other/z.mdl"), root + "/other/z.mdl");
    // The search path itself is not a file below it, so it gets no module name either.
    EXPECT_EQ(mgr.getModuleNameForFile(root + "/lib"), root + "/lib");
    EXPECT_EQ(mgr.getModuleNameForFile(""), "");

    EXPECT_EQ(moduleNames(), (std::vector<std::string>{"::a::b", "::x.old::c", "::x.old::d"}));
    EXPECT_EQ(mgr.created, 4); // skip.bad was asked and refused
    EXPECT_EQ(mgr.findModule("::a::b").lock()->getPath(), root + "/lib/a/b.mdl");
    EXPECT_TRUE(mgr.findModule("").expired());

    // Loaded once, announced once.
    const auto first = mgr.loadModule(root + "/lib/a/b.mdl").lock();
    // The other spelling leads to the same module, so no second one is created and the count stays
    // at 4.
    const auto again = mgr.loadModule(root + "/lib/a/./b.mdl").lock();
    EXPECT_EQ(first, again);
    EXPECT_EQ(mgr.created, 4);
    EXPECT_EQ(std::count(addedNames.begin(), addedNames.end(), "::a::b"), 1);
    EXPECT_TRUE(mgr.loadModule(root + "/lib/skip.bad").expired());
    EXPECT_EQ(mgr.created, 5); // a refused file is asked again

    // Several paths at once, each appended and loaded once.
    EXPECT_TRUE(mgr.addSearchPaths({root + "/library", root + "/library/", root + "/lib"}));
    EXPECT_EQ(mgr.getSearchPaths(), (std::vector<std::string>{root + "/lib", root + "/library"}));
    EXPECT_EQ(moduleNames(), (std::vector<std::string>{"::a::b", "::m", "::x.old::c", "::x.old::d"}));
    // Only "/library/m.mdl" was asked for: 5 + 1. The files of "/lib" were not listed again.
    EXPECT_EQ(mgr.created, 6);

    // Removing "/lib" keeps "/library/m.mdl".
    EXPECT_TRUE(mgr.removeSearchPath(root + "/lib"));
    // The path went with the first call, so the second has nothing to remove and says so.
    EXPECT_FALSE(mgr.removeSearchPath(root + "/lib"));
    EXPECT_EQ(moduleNames(), std::vector<std::string>{"::m"});
    // Three modules came from "/lib"; the refused file never was one, so it is not announced.
    EXPECT_EQ(removedModules.size(), 3u);
    EXPECT_EQ(mgr.getSearchPaths(), std::vector<std::string>{root + "/library"});
}

TEST_F(ModuleMgrTest, AddRemoveAndLookups)
{
    // A module needs an object and a name, because the name is the key it is stored under.
    EXPECT_FALSE(mgr.addModule(nullptr));
    EXPECT_FALSE(mgr.addModule(std::make_shared<CustomModule>("", "/x")));
    const auto stored = std::make_shared<CustomModule>("::m::sub", "/x/sub.mdl");
    EXPECT_TRUE(mgr.addModule(stored));
    // The name decides, not the path: a second "::m::sub" is refused although it points elsewhere,
    // and the stored module stays.
    EXPECT_FALSE(mgr.addModule(std::make_shared<CustomModule>("::m::sub", "/y")));
    const auto plain = std::make_shared<Module>("::plain", "/p.mdl");
    EXPECT_TRUE(mgr.addModule(plain));
    // The three refused modules were not announced.
    EXPECT_EQ(addedNames, (std::vector<std::string>{"::m::sub", "::plain"}));

    // The identifier begins with the name of the module that holds it, "::m::sub", which is what
    // lets the manager answer for it below.
    const auto desc = std::make_shared<PluginDesc>("::m::sub::f(int)", "module_graph_instance");
    EXPECT_TRUE(stored->getPluginDescMgr()->addPluginDesc(desc));
    EXPECT_EQ(mgr.getModuleOfPluginDesc(desc), stored);
    EXPECT_EQ(mgr.getModuleOfPluginDesc(nullptr), nullptr);
    EXPECT_EQ(mgr.getPluginDesc("::m::sub::f(int)"), desc);
    EXPECT_EQ(mgr.getPluginDesc("::m::sub::g"), nullptr);
    // A bare name is not searched for in the modules, even though a description of that function
    // exists.
    EXPECT_EQ(mgr.getPluginDesc("f"), nullptr);
    EXPECT_EQ(mgr.getPluginDesc("::plain::f"), nullptr); // no registry

    int visits = 0;
    // The first module already gives 1 < 1, which is false, so the walk ends after one of the two
    // stored modules.
    mgr.forAllModules([&visits](const std::weak_ptr<Module>&) { return ++visits < 1; });
    EXPECT_EQ(visits, 1);

    // Another object of the same name: the stored one is announced and
    // erased.
    const auto sameName = std::make_shared<CustomModule>("::m::sub", "/elsewhere");
    EXPECT_TRUE(mgr.removeModule(sameName));
    ASSERT_EQ(removedModules.size(), 1u);
    EXPECT_EQ(removedModules[0], stored);
    EXPECT_TRUE(mgr.findModule("::m::sub").expired());
    EXPECT_FALSE(mgr.removeModule(sameName));
    EXPECT_FALSE(mgr.removeModule(nullptr));
}

TEST_F(ModuleMgrTest, ModulesWhoseOwnNameDiffersFromTheirFilesAreRemoved)
{
    // Stored under the name made from the file, "::a::b"; named "::own::a::b".
    mgr.ownNamePrefix = "::own";
    mgr.addSearchPath(root + "/lib");
    mgr.addSearchPath(root + "/library");
    // Three modules from "/lib" and one from "/library".
    ASSERT_EQ(mgr.getModuleCount(), 4u);
    const std::shared_ptr<Module> b = mgr.findModule("::a::b").lock();
    ASSERT_NE(b, nullptr);
    // The key in the manager and the module's own name now differ. A removal that looked for
    // getName() in the table would miss the module, which is what the rest of this test watches.
    EXPECT_EQ(b->getName(), "::own::a::b");

    EXPECT_TRUE(mgr.removeSearchPath(root + "/lib"));
    for (const char* gone : {"::a::b", "::x.old::c", "::x.old::d"})
        EXPECT_TRUE(mgr.findModule(gone).expired()) << gone;
    EXPECT_EQ(mgr.getModuleCount(), 1u);
    std::vector<std::string> removedNames;
    for (const auto& m : removedModules)
        removedNames.push_back(m->getName());
    std::sort(removedNames.begin(), removedNames.end());
    // Listeners see the modules under their own names, not under the keys they were stored by.
    EXPECT_EQ(removedNames, (std::vector<std::string>{"::own::a::b", "::own::x.old::c", "::own::x.old::d"}));

    // By the module object itself, and all at once.
    const std::shared_ptr<Module> m = mgr.findModule("::m").lock();
    ASSERT_NE(m, nullptr);
    // The path was removed above, so adding it again loads its three files anew, next to "::m": 1
    // + 3 = 4.
    mgr.addSearchPath(root + "/lib");
    ASSERT_EQ(mgr.getModuleCount(), 4u);
    // The module calls itself "::own::m" but is stored as "::m", and it is still found and erased
    // when handed over as an object.
    EXPECT_TRUE(mgr.removeModule(m));
    EXPECT_TRUE(mgr.findModule("::m").expired());
    EXPECT_FALSE(mgr.removeModule(m));
    // Emptied so that the count below covers the unloading alone, which takes the three modules of
    // "/lib".
    removedModules.clear();
    mgr.unloadAllModules();
    EXPECT_EQ(mgr.getModuleCount(), 0u);
    EXPECT_EQ(removedModules.size(), 3u);
    EXPECT_TRUE(mgr.findModule("::a::b").expired());
}

TEST_F(ModuleMgrTest, AListenerMayEndTheManager)
{
    // A removal listener ends the manager at the first module it hears of:
    // the removal stops there, touching nothing of the manager.
    for (const bool all : {false, true}) {
        // Held by a unique pointer so that the listener can end the manager from inside the
        // manager's own call. The fixture's manager could not be ended that way.
        auto owned = std::make_unique<TestModuleMgr>();
        owned->addSearchPath(root + "/lib");
        ASSERT_EQ(owned->getModuleCount(), 3u);
        int heard = 0;
        auto ending = owned->moduleRemoved.connect([&](const std::shared_ptr<Module>&) {
            ++heard;
            owned.reset();
        });
        if (all)
            owned->unloadAllModules();
        else {
            // The answer is still true after the manager has gone, so it cannot be read from the
            // manager's members at that point.
            EXPECT_TRUE(owned->removeSearchPath(root + "/lib"));
        }
        EXPECT_EQ(owned, nullptr);
        // Three modules were due for removal, but only the first is announced.
        EXPECT_EQ(heard, 1) << all;
    }
    // An addition listener ends it while a search path is loaded.
    for (const bool several : {false, true}) {
        auto owned = std::make_unique<TestModuleMgr>();
        int heard = 0;
        auto ending = owned->moduleAdded.connect([&](const std::shared_ptr<Module>&) {
            ++heard;
            owned.reset();
        });
        if (several) {
            // The manager ends at the first module of "/lib", so neither the other two nor the
            // whole of "/library" is loaded after it.
            EXPECT_TRUE(owned->addSearchPaths({root + "/lib", root + "/library"}));
        } else {
            EXPECT_TRUE(owned->addSearchPath(root + "/lib"));
        }
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(heard, 1) << several;
    }
    // The registry of a module's descriptions, ended by its listeners and
    // by a walk's function.
    for (const int step : {0, 1, 2}) {
        auto registry = std::make_unique<PluginDescMgr>();
        // This pointer keeps the description alive when the registry that held it ends.
        const auto kept = std::make_shared<PluginDesc>("::m::kept", "module_graph_instance");
        // In step 0 the registry starts empty, so its first addition is the one made under the
        // listeners' eyes. In the other steps it is filled before they are connected, and the
        // filling is not heard.
        if (step != 0) {
            ASSERT_TRUE(registry->addPluginDesc(kept));
            ASSERT_TRUE(registry->addPluginDesc(std::make_shared<PluginDesc>("::m::other", "module_graph_instance")));
        }
        int heard = 0;
        const auto end = [&](const std::shared_ptr<PluginDesc>&) {
            ++heard;
            registry.reset();
        };
        auto added = registry->signalPluginDescAdded.connect(end);
        auto removed = registry->signalPluginDescRemoved.connect(end);
        if (step == 0) {
            EXPECT_TRUE(registry->addPluginDesc(kept));
        } else if (step == 1) {
            EXPECT_TRUE(registry->removePluginDesc("::m::kept"));
        } else {
            // No signal fires in this step; the walk's own function ends the registry. It returns
            // true to ask for more, yet the second description is not visited, so one call is
            // counted.
            registry->forAllPluginDescs([&](const std::shared_ptr<PluginDesc>& desc) {
                end(desc);
                return true;
            });
        }
        EXPECT_EQ(registry, nullptr);
        EXPECT_EQ(heard, 1) << step;
    }
}

TEST_F(ModuleMgrTest, ListenersMayChangeTheManagerDuringRemovals)
{
    mgr.addSearchPath(root + "/lib");
    mgr.addSearchPath(root + "/library");
    ASSERT_EQ(mgr.getModuleCount(), 4u);
    // A removal listener may add modules (the table is walked from a
    // copy), while its own removals are refused instead of re-entering
    // the signal's lock; likewise additions from an addition listener.
    int extra = 0;
    std::vector<bool> nested;
    auto remover = mgr.moduleRemoved.connect([&](const std::shared_ptr<Module>&) {
        // "::m" is in the manager at this point, so the false recorded here is a refusal and not a
        // failed lookup. The same holds for the search path on the next line.
        nested.push_back(mgr.removeModule(mgr.findModule("::m").lock()));
        nested.push_back(mgr.removeSearchPath(root + "/library"));
        // This returns nothing to record. That it was refused shows later, in "::m" being still
        // there and in the unload hook not having been called.
        mgr.unloadAllModules();
        if (extra < 2) {
            // Adding is allowed from a removal listener. The limit of two keeps the expected
            // numbers fixed, since the listener is called three times.
            EXPECT_TRUE(mgr.addModule(std::make_shared<CustomModule>("::late" + std::to_string(extra++), "/late")));
        }
    });
    auto adder = mgr.moduleAdded.connect([&](const std::shared_ptr<Module>& m) {
        // Only the modules added by the removal listener are of interest. The nested ones would
        // pass this test as well, but they are refused and so never announced.
        if (m->getName().rfind("::late", 0) != 0)
            return;
        nested.push_back(mgr.addModule(std::make_shared<CustomModule>(m->getName() + "::nested", "/n")));
        nested.push_back(!mgr.loadModule(root + "/other/z.mdl").expired());
    });
    EXPECT_NO_THROW(EXPECT_TRUE(mgr.removeSearchPath(root + "/lib")));
    for (const char* gone : {"::a::b", "::x.old::c", "::x.old::d"})
        EXPECT_TRUE(mgr.findModule(gone).expired()) << gone;
    EXPECT_FALSE(mgr.findModule("::m").expired());
    EXPECT_EQ(mgr.getSearchPaths(), std::vector<std::string>{root + "/library"});
    // The removal listener runs for three modules and records two refusals each time, which makes
    // 6. The addition listener runs for "::late0" and "::late1" and records two each, which makes
    // 4 more.
    EXPECT_EQ(nested, std::vector<bool>(10, false));
    EXPECT_EQ(mgr.getModuleCount(), 3u); // ::m, ::late0, ::late1
    EXPECT_EQ(mgr.unloadHooks, 0);

    // Both listeners must be gone before the next call, or they would go on trying to change the
    // manager during it. The fixture's own recording connections stay.
    remover.reset();
    adder.reset();
    mgr.unloadAllModules();
    EXPECT_EQ(mgr.unloadHooks, 1);
    EXPECT_EQ(mgr.getModuleCount(), 0u);
    // Each removal was announced once.
    std::vector<std::string> removedNames;
    for (const auto& m : removedModules)
        removedNames.push_back(m->getName());
    std::sort(removedNames.begin(), removedNames.end());
    // Three from the search path, then the remaining three from the unloading, each named once.
    EXPECT_EQ(removedNames,
              (std::vector<std::string>{"::a::b", "::late0", "::late1", "::m", "::x.old::c", "::x.old::d"}));
    // The reserved hook is the concrete manager's: the manager never calls
    // it, and the base's does nothing.
    EXPECT_EQ(mgr.reservedHooks, 0);
    mgr.addModule(std::make_shared<CustomModule>("::kept", "/kept"));
    // The qualified call goes past the override to the base's own function, so the counter in the
    // test manager is not raised by it.
    mgr.ModuleMgr::reservedHook();
    EXPECT_EQ(moduleNames(), std::vector<std::string>{"::kept"});
    // Unloading took the modules but left the search path in place.
    EXPECT_EQ(mgr.getSearchPaths(), std::vector<std::string>{root + "/library"});
}

TEST_F(ModuleMgrTest, GraphDefinitions)
{
    GraphDefinition definition("G");
    EXPECT_EQ(definition.getDisplayName(), "G");
    definition.setDisplayName("Graph");
    EXPECT_EQ(definition.getDisplayName(), "Graph");
    // An empty display name gives way to the definition's own name again.
    definition.setDisplayName("");
    EXPECT_EQ(definition.getDisplayName(), "G");
    definition.setIconFilePath(GraphDefinition::IconGraph, "g.svg");
    definition.setIconFilePath(GraphDefinition::IconNewGraph, "new.svg");
    // There are two icon slots, 0 and 1. The code 2 stores nothing, so the metadata holds two
    // entries, and reading it gives an empty path.
    definition.setIconFilePath(2, "other.svg");
    EXPECT_EQ(definition.getMetadata().get("icon_file_path"), "g.svg");
    EXPECT_EQ(definition.getMetadata().get("icon_file_path_new_graph"), "new.svg");
    EXPECT_EQ(definition.getMetadata().getValues().size(), 2u);
    EXPECT_EQ(definition.getIconFilePath(0), "g.svg");
    EXPECT_EQ(definition.getIconFilePath(1), "new.svg");
    EXPECT_EQ(definition.getIconFilePath(2), "");

    // Without a manager: refusals, no errors.
    const auto fa = std::make_shared<PluginDesc>("::A::f", "module_graph_instance");
    EXPECT_FALSE(definition.addPluginDesc(fa));
    EXPECT_FALSE(definition.removePluginDesc("::A::f"));
    EXPECT_EQ(definition.getPluginDesc("::A::f"), nullptr);
    EXPECT_FALSE(definition.hasPluginDesc("::A::f"));
    // Without a manager there is nothing to walk, so a single call of this function is a failure.
    definition.forAllAvailablePluginDescs([](const std::shared_ptr<PluginDesc>&) {
        ADD_FAILURE();
        return true;
    });

    auto manager = std::make_shared<TestModuleMgr>();
    const auto moduleA = std::make_shared<CustomModule>("::A", "/a.mdl");
    const auto moduleB = std::make_shared<CustomModule>("::B", "/b.mdl");
    manager->addModule(moduleA);
    manager->addModule(moduleB);
    manager->addModule(std::make_shared<Module>("::P", "/p.mdl"));
    // Added before the definition gets its manager, and still found through it further down:
    // existing descriptions count, not just those announced later.
    moduleB->getPluginDescMgr()->addPluginDesc(std::make_shared<PluginDesc>("::B::g", "x"));
    definition.setModuleMgr(manager);

    std::vector<std::string> relayed;
    auto onAdded = definition.pluginDescAdded.connect(
        [&relayed](const std::shared_ptr<PluginDesc>& d) { relayed.push_back("+" + d->getIdentifier()); });
    auto onRemoved = definition.pluginDescRemoved.connect(
        [&relayed](const std::shared_ptr<PluginDesc>& d) { relayed.push_back("-" + d->getIdentifier()); });
    // The definition hands the description to the registry of the module its identifier begins
    // with, here "::A".
    EXPECT_TRUE(definition.addPluginDesc(fa));
    EXPECT_FALSE(definition.addPluginDesc(fa));
    EXPECT_FALSE(definition.addPluginDesc(std::make_shared<PluginDesc>("::P::f", "x"))); // not custom
    EXPECT_FALSE(definition.addPluginDesc(std::make_shared<PluginDesc>("::Z::f", "x"))); // no module
    EXPECT_TRUE(definition.hasPluginDesc("::A::f"));
    EXPECT_EQ(definition.getPluginDesc("::B::g")->getIdentifier(), "::B::g");
    EXPECT_TRUE(definition.removePluginDesc("::A::f"));
    EXPECT_FALSE(definition.removePluginDesc("::P::f"));
    // Only changes that took place are relayed, once each; the refused calls leave no trace.
    EXPECT_EQ(relayed, (std::vector<std::string>{"+::A::f", "-::A::f"}));

    // A walk that stops at the first description visits no other module.
    moduleA->getPluginDescMgr()->addPluginDesc(std::make_shared<PluginDesc>("::A::h", "x"));
    int visits = 0;
    definition.forAllAvailablePluginDescs([&visits](const std::shared_ptr<PluginDesc>&) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
    visits = 0;
    // Raised before the comparison, the count makes this function always answer true, so both
    // modules are visited.
    definition.forAllAvailablePluginDescs([&visits](const std::shared_ptr<PluginDesc>&) { return ++visits > 0; });
    EXPECT_EQ(visits, 2);

    // A listener adding to the same module is refused, not deadlocked.
    bool nestedAdd = true;
    auto nested = definition.pluginDescAdded.connect([&](const std::shared_ptr<PluginDesc>& d) {
        // Limits the listener to the one addition it is meant for, so that it would not answer its
        // own nested addition with another.
        if (d->getIdentifier() == "::A::k")
            nestedAdd = definition.addPluginDesc(std::make_shared<PluginDesc>("::A::nested", "x"));
    });
    // The refusal of the nested addition does not reach the outer one, which still succeeds.
    EXPECT_TRUE(definition.addPluginDesc(std::make_shared<PluginDesc>("::A::k", "x")));
    EXPECT_FALSE(nestedAdd);
    EXPECT_FALSE(definition.hasPluginDesc("::A::nested"));
    nested.reset();

    // Another manager: the first one's modules are no longer followed.
    relayed.clear();
    definition.setModuleMgr(std::make_shared<TestModuleMgr>());
    // The first manager's module lives on and accepts the description, but the definition neither
    // relays nor finds it.
    moduleA->getPluginDescMgr()->addPluginDesc(std::make_shared<PluginDesc>("::A::late", "x"));
    EXPECT_TRUE(relayed.empty());
    EXPECT_EQ(definition.getPluginDesc("::A::late"), nullptr);
    // Null is accepted and takes the definition back to having no manager.
    definition.setModuleMgr(nullptr);
    EXPECT_EQ(definition.getModuleMgr(), nullptr);
}

} // namespace
