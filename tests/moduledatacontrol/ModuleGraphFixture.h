// A module graph in a registered package, with the services its controller
// edits through: a controller subclass whose root-node and graph-input
// answers the test switches, and a data component that makes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "../mvxdatacontrol/PackagesListFixture.h"
#include "mdldata/content/MDLGraph.h"
#include "module/GraphDefinition.h"
#include "module/Module.h"
#include "module/ModuleMgr.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleNodeController.h"

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ModuleGraphFixture {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::ModuleDataControl::ModuleGraphController;
using Zel::ModuleDataControl::ModuleNodeController;

/// A module manager whose modules the tests add themselves.
class TestModuleMgr : public Ptv::Module::ModuleMgr
{
public:
    std::shared_ptr<Ptv::Module::Module> createModule(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> listModuleFiles(const std::string&) override { return {}; }
    std::string makeModuleName(const std::string& relativeName) override { return "::" + relativeName; }
};

/// A graph definition over a `TestModuleMgr` holding the modules.
std::shared_ptr<Ptv::Module::GraphDefinition>
makeDefinition(const std::vector<std::shared_ptr<Ptv::Module::Module>>& modules);

/// What the nodes manager of the test controllers was told.
struct ManagerLog
{
    int addedCalls = 0;
    QList<std::uint32_t> added;
};

class TestGraphController : public ModuleGraphController
{
public:
    TestGraphController(const GraphBox& graph, ManagerLog* log);

    bool supportsRootNode() const override { return rootNode; }
    bool canBeGraphInput(const std::shared_ptr<Ptv::Module::PluginDesc>&) const override { return graphInput; }

    using ModuleGraphController::sCreate;
    using ModuleGraphController::setInitialized;

    static inline bool rootNode = false;
    static inline bool graphInput = false;
    /// Whether the node controllers made next give new graph inputs the
    /// "visible_by_default" annotation.
    static inline bool visibleByDefault = false;
    /// The graph definition the next controllers are made with.
    static inline std::shared_ptr<const Ptv::Module::GraphDefinition> definition;
};

/// Makes a `TestGraphController` for every module graph.
class TestDataComponent : public Zel::ModuleDataControl::ModuleDataComponent
{
public:
    explicit TestDataComponent(std::shared_ptr<const Ptv::Module::GraphDefinition> definition = {});
    Ptv::MVXDataControl::GraphController* createGraphController(const ObjectBox& box) override;

    ManagerLog log;
};

/// Package "lib" (lib.mvx) with the graph "shader" (uid 100).
class ModuleGraphTest : public ::testing::Test
{
protected:
    ModuleGraphTest();
    ~ModuleGraphTest() override;

    /// Appends nodes with the uids to the graph without history.
    void addNodes(const std::vector<std::uint32_t>& uids);
    /// Appends an input (or output) of the node uid with the identifier.
    void addInput(std::uint32_t uid, const std::string& identifier);
    void addOutput(std::uint32_t uid, const std::string& identifier);
    TestGraphController* controller();
    /// The node uids of the controller's node controllers, in order.
    QList<std::uint32_t> controllerUids();
    /// Names of the commands run so far, in order.
    QStringList commandNames() const;
    /// Undoes the last command run (or redone) and takes it off the list;
    /// redo puts the last undone one back.
    bool undo();
    bool redo();
    /// Undoes the commands back to the last command group that ends the
    /// list (or the last command when it is no group); redoGroup puts the
    /// commands of the last undone group back.
    void undoGroup();
    void redoGroup();
    /// Undoes every command run since the mark, the position in the list of
    /// commands run (group markers are only dropped); the number undone, -1
    /// when one failed.
    int undoSince(qsizetype mark = 0);
    /// Redoes the last `count` undone commands; false when one failed.
    bool redoCount(int count);
    /// Runs one edit as an undoable command named "edit".
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& function);

    PackagesListFixture::Services services;
    QSharedPointer<TestDataComponent> component;
    Ptv::MVXData::Content::Package* package = nullptr;
    MDLGraph* graph = nullptr;

private:
    QList<Ptv::Core::ICommand::SPtr> m_undone;
    QList<int> m_undoneGroups;
};

} // namespace ModuleGraphFixture
