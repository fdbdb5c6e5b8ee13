/*
 * Sets up one package with one module graph and gives tests the means to build, edit and replay
 * it. The constructor resets the static switches, registers the components and then the package,
 * and only then clears the command record, so each test starts with an empty one. Nodes and IOs
 * are appended straight to the data, while `edit` goes through the modifier. Undo and redo pass
 * commands between two stacks, `services.executed` and `m_undone`, and the group helpers build on
 * them by reading the begin and end markers in the first.
 */
#include "ModuleGraphFixture.h"

#include <QDir>

#include "core/IUndoableCommand.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"

namespace ModuleGraphFixture {

namespace {

/// A node controller whose graph inputs are visible by default.
class VisibleNodeController : public ModuleNodeController
{
public:
    VisibleNodeController(const MDLNodeBox& node, ModuleGraphController* graphController)
        : ModuleNodeController(node, graphController)
    {
    }
    bool isExposedVisibleByDefault() const override { return true; }
};

// Picks the class of node controller by the static switch and notes each batch of additions in a
// log it does not own.
struct TestNodesManager : ModuleGraphController::NodesManager
{
    ModuleNodeController* createNodeController(MDLGraphNode* node) override
    {
        // The switch is read at each creation, so changing it affects later nodes only;
        // controllers that exist keep their class.
        if (!TestGraphController::visibleByDefault)
            return NodesManager::createNodeController(node);
        // This branch bypasses the base implementation, so it has to turn away null and detached
        // nodes itself.
        if (!node || !node->isAttachedToRoot())
            return nullptr;
        return new VisibleNodeController(ModuleNodeController::MDLNodeBox(node), graphController);
    }
    explicit TestNodesManager(ManagerLog* log)
        : log(log)
    {
    }
    void onNodeControllersAdded(const QList<Ptv::MVXDataControl::NodeController*>& controllers) override
    {
        // Counts batches, not nodes: three controllers added together raise `addedCalls` by one
        // and append three uids.
        ++log->addedCalls;
        for (const Ptv::MVXDataControl::NodeController* controller : controllers)
            log->added.append(controller->getNodeUid());
    }
    ManagerLog* log;
};

} // namespace

std::shared_ptr<Ptv::Module::GraphDefinition>
makeDefinition(const std::vector<std::shared_ptr<Ptv::Module::Module>>& modules)
{
    auto moduleMgr = std::make_shared<TestModuleMgr>();
    // A non-fatal EXPECT, because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    for (const auto& module : modules)
        EXPECT_TRUE(moduleMgr->addModule(module));
    auto definition = std::make_shared<Ptv::Module::GraphDefinition>("test_graph");
    definition->setModuleMgr(moduleMgr);
    return definition;
}

// The static `definition` is read here, so a test has to set it before the controller is made.
TestGraphController::TestGraphController(const GraphBox& graph, ManagerLog* log)
    : ModuleGraphController(graph, definition, std::make_unique<TestNodesManager>(log))
{
}

TestDataComponent::TestDataComponent(std::shared_ptr<const Ptv::Module::GraphDefinition> definition)
    : ModuleDataComponent(std::move(definition))
{
}

Ptv::MVXDataControl::GraphController* TestDataComponent::createGraphController(const ObjectBox& box)
{
    // An object that is no `MDLGraph` gets no controller. The component's own definition is not
    // passed on; the controller uses the static one.
    auto* graph = box.as<MDLGraph>();
    return graph ? new TestGraphController(ModuleGraphController::GraphBox(graph), &log) : nullptr;
}

ModuleGraphTest::ModuleGraphTest()
{
    // Statics outlive the fixture, so values set by one test would otherwise reach the next.
    TestGraphController::rootNode = false;
    TestGraphController::graphInput = false;
    TestGraphController::visibleByDefault = false;
    TestGraphController::definition.reset();
    services.registration.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
    component = services.registration.add(new TestDataComponent());
    package = PackagesListFixture::Services::newPackage("lib");
    graph = new MDLGraph();
    graph->identifier.setValueNoHistory("shader");
    graph->uid.setValueNoHistory(100);
    package->content.pushBackNoHistory(graph);
    services.packages->registerPackages({PackagesListFixture::Services::record(
        package, 0, QDir(services.folder.path()).filePath(QStringLiteral("lib.mvx")))});
    // Drops whatever the set-up recorded, so that `undo` and `commandNames` start from the test's
    // own commands.
    services.executed.clear();
}

ModuleGraphTest::~ModuleGraphTest() = default;

void ModuleGraphTest::addNodes(const std::vector<std::uint32_t>& uids)
{
    for (const std::uint32_t uid : uids) {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        graph->nodes.pushBackNoHistory(node);
    }
}

void ModuleGraphTest::addInput(std::uint32_t uid, const std::string& identifier)
{
    auto* input = new Zel::MDLData::Content::MDLInput();
    // The uid is the only link to the node, and nothing here checks that such a node exists.
    input->nodeUid.setValueNoHistory(uid);
    input->identifier.setValueNoHistory(identifier);
    graph->inputs.pushBackNoHistory(input);
}

void ModuleGraphTest::addOutput(std::uint32_t uid, const std::string& identifier)
{
    auto* output = new Zel::MDLData::Content::MDLOutput();
    output->nodeUid.setValueNoHistory(uid);
    output->identifier.setValueNoHistory(identifier);
    graph->outputs.pushBackNoHistory(output);
}

TestGraphController* ModuleGraphTest::controller()
{
    // Null when there is no controller or it is of another class; `controllerUids` relies on it
    // being there.
    return dynamic_cast<TestGraphController*>(
        ModuleGraphController::findController(ModuleGraphController::ObjectBox(graph)));
}

QList<std::uint32_t> ModuleGraphTest::controllerUids()
{
    QList<std::uint32_t> uids;
    for (const Ptv::MVXDataControl::NodeController* node : controller()->getNodeControllers())
        uids.append(node->getNodeUid());
    return uids;
}

QStringList ModuleGraphTest::commandNames() const
{
    QStringList names;
    for (const auto& command : services.executed)
        names.append(command->name());
    return names;
}

bool ModuleGraphTest::undo()
{
    if (services.executed.isEmpty())
        return false;
    // The command leaves the list before it is tried, so one that fails to undo ends up on neither
    // list.
    const Ptv::Core::ICommand::SPtr command = services.executed.takeLast();
    const auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>();
    if (!undoable || !undoable->undo())
        return false;
    // Undoing a, b from the end leaves b, a here, so `redo`, which also takes the last, brings a
    // back first.
    m_undone.append(command);
    return true;
}

bool ModuleGraphTest::redo()
{
    if (m_undone.isEmpty())
        return false;
    const Ptv::Core::ICommand::SPtr command = m_undone.takeLast();
    const auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>();
    if (!undoable || !undoable->redo())
        return false;
    services.executed.append(command);
    return true;
}

void ModuleGraphTest::undoGroup()
{
    // Walking backwards, an end marker opens a group and a begin marker closes it. For Begin, a,
    // b, End the depth goes to 1, b and a are undone, and Begin brings it back to 0, which stops
    // the loop with a count of 2.
    int depth = 0;
    int undone = 0;
    while (!services.executed.isEmpty()) {
        const QString name = services.executed.last()->name();
        if (name == "EndGroupCommand") {
            ++depth;
            services.executed.removeLast();
        } else if (name.startsWith("BeginGroupCommand")) {
            services.executed.removeLast();
            if (--depth <= 0)
                break;
        } else {
            ASSERT_TRUE(undo()) << name.toStdString();
            ++undone;
            // Outside a group a single command is the whole unit.
            if (depth == 0)
                break;
        }
    }
    // Also stores 0 for an empty group, which `redoGroup` then takes off without redoing anything.
    m_undoneGroups.append(undone);
}

void ModuleGraphTest::redoGroup()
{
    ASSERT_FALSE(m_undoneGroups.isEmpty());
    // The markers are not restored, so a later `undoGroup` sees these as single commands.
    for (int count = m_undoneGroups.takeLast(); count > 0; --count)
        ASSERT_TRUE(redo());
}

int ModuleGraphTest::undoSince(qsizetype mark)
{
    int undone = 0;
    // Dropped markers count towards the size. With mark 1 and x, Begin, a, End, the loop stops at
    // x and returns 1, a number that suits `redoCount`.
    while (services.executed.size() > mark) {
        const QString name = services.executed.last()->name();
        if (name == "EndGroupCommand" || name.startsWith("BeginGroupCommand")) {
            services.executed.removeLast();
            continue;
        }
        if (!undo())
            return -1;
        ++undone;
    }
    return undone;
}

bool ModuleGraphTest::redoCount(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!redo())
            return false;
    }
    return true;
}

void ModuleGraphTest::edit(const std::function<void(Ptv::Data::ModificationContext&)>& function)
{
    services.modifier->executeModification(
        [function](Ptv::Data::ModificationContext& context) {
            function(context);
            return true;
        },
        QStringLiteral("edit"));
}

} // namespace ModuleGraphFixture
