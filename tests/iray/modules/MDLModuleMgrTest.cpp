// The MDL module manager and the search paths: the standard modules at
// start, lookups and announcements, imports of found files, search paths
// and taking modules out.
#include "../MDLFixtures.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/modules/PathMgr.h"

#include <algorithm>
#include <chrono>
#include <future>


using namespace Ptv::IRay;

namespace {

class MDLModuleMgrTest : public RendererTest::MDLFixture
{
protected:
    bool inDatabase(const std::string& name) const
    {
        const TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name.c_str())).isValid();
    }
};

/// The database names of the modules the manager announces while it
/// lives.
class Announcements
{
public:
    explicit Announcements(MDLModuleMgr& manager)
    {
        QObject::connect(&manager, &MDLModuleMgr::signalMDLModuleAdded, &m_receiver,
                         [this](const MDLModule::SPtr& module) { m_names.push_back(module->getDatabaseName()); });
    }
    const std::vector<std::string>& names() const { return m_names; }
    std::size_t size() const { return m_names.size(); }

private:
    std::vector<std::string> m_names;
    QObject m_receiver;
};

} // namespace

TEST_F(MDLModuleMgrTest, StartImportsTheStandardModulesInOrder)
{
    std::vector<std::string> imports;
    for (const auto& line : m_sink->lines()) {
        if (line.text.rfind("Importing MDL Module '", 0) == 0) {
            imports.push_back(line.text);
            EXPECT_EQ(line.level, 0);
            EXPECT_FALSE(line.hasCategory);
        }
    }
    std::vector<std::string> expected;
    for (const char* name : {"base", "std", "limits", "anno", "state", "math", "tex", "df"})
        expected.push_back(std::string("Importing MDL Module '${shader}/") + name + ".mdl'...");
    EXPECT_EQ(imports, expected);
    // A module is registered before it loads its imports: base, then the
    // modules base imports, then the rest of the list.
    std::vector<std::string> registered;
    for (const auto& module : modules()->getModules())
        registered.push_back(module->getDatabaseName());
    EXPECT_EQ(registered, (std::vector<std::string>{"mdl::base", "mdl::<builtins>", "mdl::anno", "mdl::tex",
                                                    "mdl::state", "mdl::std", "mdl::limits", "mdl::math",
                                                    "mdl::df"}));
    EXPECT_EQ(modules()->getModule("mdl"), modules()->getBuiltinsModule());
    EXPECT_TRUE(modules()->getModule("mdl::base")->isStandardModule());
}

TEST_F(MDLModuleMgrTest, ImportsAreAnnouncedBeforeTheirImporterAndCyclesEnd)
{
    Announcements spy(*modules());
    m_folder.write("ring/a.mdl", "mdl 1.7;\nimport ::ring::b::*;\nexport float fa() = 0.0;\n");
    m_folder.write("ring/b.mdl", "mdl 1.7;\nimport ::ring::a::*;\nexport float fb() = 0.0;\n");
    const auto a = modules()->importModule(m_folder.filePath("ring/a.mdl"));
    ASSERT_TRUE(a);
    EXPECT_EQ(spy.names(), (std::vector<std::string>{"mdl::ring::b", "mdl::ring::a"}));
    EXPECT_EQ(modules()->getModule("mdl::ring::b")->getImports(),
              (std::vector<std::string>{"mdl::<builtins>", "mdl::ring::a"}));
    // Importing it again finds the module: nothing is announced.
    EXPECT_EQ(modules()->importModule(m_folder.filePath("ring/a.mdl")), a);
    EXPECT_EQ(spy.size(), 2u);
}

TEST_F(MDLModuleMgrTest, ALongChainOfImportsIsRegisteredDeepestFirst)
{
    // Each module imports the next, deeper than a recursion per import
    // goes; the last imports the first again.
    constexpr int depth = 8000;
    for (int i = 0; i < depth; ++i) {
        const int next = (i + 1) % depth;
        m_folder.write("chain/m" + std::to_string(i) + ".mdl",
                       "mdl 1.7;\nimport ::chain::m" + std::to_string(next) + "::*;\nexport float f"
                           + std::to_string(i) + "() = 0.0;\n");
    }
    Announcements spy(*modules());
    const std::size_t count = modules()->getModules().size();
    const auto first = modules()->importModule(m_folder.filePath("chain/m0.mdl"));
    ASSERT_TRUE(first);
    EXPECT_EQ(modules()->getModules().size(), count + depth);
    ASSERT_EQ(spy.size(), std::size_t(depth));
    EXPECT_EQ(spy.names().front(), "mdl::chain::m" + std::to_string(depth - 1));
    EXPECT_EQ(spy.names().back(), "mdl::chain::m0");
    const auto last = modules()->getModule("mdl::chain::m" + std::to_string(depth - 1));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getImports(), (std::vector<std::string>{"mdl::<builtins>", "mdl::chain::m0"}));
    EXPECT_TRUE(last->getFunctionDefinition("mdl::chain::m" + std::to_string(depth - 1) + "::f"
                                            + std::to_string(depth - 1) + "()"));
}

TEST_F(MDLModuleMgrTest, UnknownModulesChangeNothing)
{
    Announcements spy(*modules());
    const std::size_t count = modules()->getModules().size();
    const std::uint32_t stamp = context().getTransactionTimeStamp();
    m_sink->clear();
    EXPECT_FALSE(modules()->getModule("mdl::nowhere"));
    EXPECT_EQ(modules()->getModules().size(), count);
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp);
    EXPECT_EQ(spy.size(), 0u);
    EXPECT_TRUE(m_sink->contains("IRay module 'mdl::nowhere' do not exist", 1));

    // A failed import logs the renderer's messages and registers nothing.
    m_sink->clear();
    m_folder.write("bad.mdl", "mdl 1.7;\nexport float f(no_type a) = 0.0;\n");
    EXPECT_FALSE(modules()->importModule(m_folder.filePath("bad.mdl")));
    EXPECT_TRUE(m_sink->contains("Importing MDL Module '${shader}/bad.mdl'..."));
    EXPECT_TRUE(m_sink->containsPrefix(m_folder.filePath("bad.mdl") + ":2: unknown type"));
    EXPECT_EQ(modules()->getModules().size(), count);
}

TEST_F(MDLModuleMgrTest, SearchPathsAreRegisteredAndScannedOnce)
{
    RendererTest::MDLSearchFolder a;
    RendererTest::MDLSearchFolder b;
    a.write("y.mdr", "mdl 1.7;\nexport float fy() = 0.0;\n");
    a.write("sub/z.mdl", "mdl 1.7;\nexport float fz() = 0.0;\n");
    b.write("w.MDR", "mdl 1.7;\nexport float fw() = 0.0;\n");
    m_sink->clear();
    EXPECT_TRUE(modules()->addSearchPaths({a.path(), a.path(), b.path()}));
    const auto paths = modules()->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), a.path()), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), b.path()), 1);
    std::vector<std::string> imports;
    for (const auto& text : m_sink->texts()) {
        if (text.rfind("Importing", 0) == 0)
            imports.push_back(text);
    }
    std::sort(imports.begin(), imports.end());
    EXPECT_EQ(imports, (std::vector<std::string>{"Importing MDL Module '${shader}/sub/z.mdl'...",
                                                 "Importing MDL Module '${shader}/w.MDR'...",
                                                 "Importing MDL Module '${shader}/y.mdl'..."}));
    EXPECT_TRUE(modules()->getModule("mdl::y"));
    EXPECT_TRUE(modules()->getModule("mdl::sub::z"));
    EXPECT_TRUE(modules()->getModule("mdl::w"));
    // A path recorded already is neither registered nor scanned again.
    m_sink->clear();
    EXPECT_TRUE(modules()->addSearchPath(a.path()));
    EXPECT_TRUE(m_sink->texts().empty());

    // A missing folder is offered to the renderer all the same.
    m_sink->clear();
    const std::string missing = a.path() + "/none";
    EXPECT_FALSE(modules()->addSearchPath(missing));
    EXPECT_TRUE(m_sink->contains("MDL search dir path not found '" + missing + "'", 1));
    EXPECT_TRUE(m_sink->contains("Fail to add Path: " + missing, 1));
    EXPECT_EQ(modules()->getSearchPaths().size(), paths.size());

    EXPECT_TRUE(modules()->removeSearchPath(b.path()));
    EXPECT_EQ(std::count(modules()->getSearchPaths().begin(), modules()->getSearchPaths().end(), b.path()), 0);
    m_sink->clear();
    EXPECT_FALSE(modules()->removeSearchPath(b.path()));
    EXPECT_TRUE(m_sink->contains("Fail to remove Resource Path: " + b.path(), 1));
    EXPECT_TRUE(modules()->getModule("mdl::w")); // modules stay
}

TEST_F(MDLModuleMgrTest, PathManagerOffersBothConfigurations)
{
    const auto paths = context().getPathMgr().lock();
    ASSERT_TRUE(paths);
    RendererTest::MDLSearchFolder resources;
    m_sink->clear();
    EXPECT_TRUE(paths->addPath(PathMgr::Resource, resources.path()));
    EXPECT_TRUE(m_sink->texts().empty());
    rsdk::IMdl_configuration* configuration = context().getMdlConfiguration();
    ASSERT_EQ(configuration->get_resource_paths_length(), 1u);
    EXPECT_EQ(std::string(configuration->get_resource_path(0)), resources.path());
    EXPECT_FALSE(paths->addPath(PathMgr::Resource, ""));
    EXPECT_TRUE(m_sink->contains("MDL search dir path not found ''", 1));
    EXPECT_TRUE(paths->removePath(PathMgr::Resource, resources.path()));
    EXPECT_EQ(configuration->get_resource_paths_length(), 0u);
}

TEST_F(MDLModuleMgrTest, TakenAndNewModuleObjectsRemoveTheElementOnce)
{
    importModule("taken.mdl", "mdl 1.7;\nexport float f() = 0.0;\n");
    Announcements spy(*modules());
    MDLModule::SPtr taken = modules()->takeModule("mdl::taken");
    ASSERT_TRUE(taken);
    EXPECT_EQ(spy.size(), 0u);
    MDLModule::SPtr again = modules()->getModule("mdl::taken");
    ASSERT_TRUE(again);
    EXPECT_NE(again, taken);
    EXPECT_EQ(spy.size(), 1u);
    // The taken object dies first: the manager's object still stands on the
    // module in the database.
    const std::size_t removed = control()->elements_removed();
    taken.reset();
    EXPECT_TRUE(inDatabase("mdl::taken"));
    EXPECT_TRUE(inDatabase("mdl::taken::f()"));
    EXPECT_EQ(control()->elements_removed(), removed);
    EXPECT_EQ(again->getFunctionDefinitions().size(), 1u);
    // The last object removes it.
    modules()->takeModule("mdl::taken");
    again.reset();
    EXPECT_FALSE(inDatabase("mdl::taken"));
    EXPECT_FALSE(inDatabase("mdl::taken::f()"));
}

// A take that loads its module again loads the imports the table lost too,
// and announces them: after the loads, with the table free, as every other
// load does. Before, they were announced with the table held, so that a
// listener waiting for another thread's look-up waited for good (here: for
// its bound).
TEST_F(MDLModuleMgrTest, TheImportsATakeLoadsAreAnnouncedWithTheTableFree)
{
    importModule("inner.mdl", "mdl 1.7;\nexport float fi() = 0.0;\n");
    importModule("outer.mdl", "mdl 1.7;\nimport ::inner::*;\nexport float fo() = 0.0;\n");
    const MDLModule::SPtr innerTaken = modules()->takeModule("mdl::inner");
    const MDLModule::SPtr outerTaken = modules()->takeModule("mdl::outer");
    ASSERT_TRUE(innerTaken && outerTaken);

    std::vector<std::string> announced;
    std::future<std::size_t> lookUp;
    bool lookUpWaited = false;
    QObject receiver;
    QObject::connect(modules().get(), &MDLModuleMgr::signalMDLModuleAdded, &receiver,
                     [&](const MDLModule::SPtr& module) {
                         announced.push_back(module->getDatabaseName());
                         // The future outlives the listener: its thread ends
                         // once the table is free.
                         lookUp = std::async(std::launch::async, [manager = modules()] { return manager->getModules().size(); });
                         lookUpWaited = lookUp.wait_for(std::chrono::seconds(2)) != std::future_status::ready;
                     });
    const MDLModule::SPtr outer = modules()->takeModule("mdl::outer");
    ASSERT_TRUE(outer);
    EXPECT_NE(outer, outerTaken);
    EXPECT_EQ(announced, std::vector<std::string>{"mdl::inner"});
    EXPECT_FALSE(lookUpWaited) << "a look-up on another thread waited for the listener";
    ASSERT_TRUE(lookUp.valid());
    EXPECT_GT(lookUp.get(), 0u);
    // The taken module left the table; its import stayed.
    EXPECT_FALSE(modules()->getModules().empty());
    const auto names = modules()->getModules();
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [&](const MDLModule::SPtr& m) { return m == outer; }));
}

TEST_F(MDLModuleMgrTest, ClearingKeepsTheSearchPaths)
{
    const auto paths = modules()->getSearchPaths();
    modules()->clearModules();
    EXPECT_TRUE(modules()->getModules().empty());
    EXPECT_EQ(modules()->getSearchPaths(), paths);
    EXPECT_FALSE(modules()->getModule("mdl")); // "mdl" never creates the built-ins
    EXPECT_FALSE(inDatabase("mdl::base"));
}
