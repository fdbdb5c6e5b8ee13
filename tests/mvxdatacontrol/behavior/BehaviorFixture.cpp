/*
 * Wires the command, package, dependency and notification services together, runs edits on them
 * and builds small content trees to edit. The constructor follows the command manager's signals to
 * keep a nesting depth, and a command that succeeds back at depth zero lands in `executed`, where
 * undoLast and redoLast find it. runInFrame combines edits, nested commands, undo and redo so that
 * one edit can be seen both kept and taken back. The builders write without history and need no
 * modification context, except addInstanceNode, which goes through Services::edit.
 */
#include "BehaviorFixture.h"

#include <iterator>
#include <tuple>

#include <QScopeGuard>

#include "core/IUndoableCommand.h"
#include "data/Attribute.h"
#include "data/CommandDataModification.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionType.h"
#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"
#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"
#include "support/ThrowingDataListener.h"

namespace BehaviorTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::Behavior;

// The log scope is set up in the initialiser list, so the recorder is in place before the body
// creates the first service. It is built from log, which is declared earlier and so already
// exists.
Services::Services()
    : log(QSharedPointer<PackagesListFixture::LogRecorder>::create())
    , m_logScope(log)
{
    // Creation order follows the constructor arguments: the modifier needs the command manager,
    // and the dependency manager needs both the dictionary and the packages list.
    commands = registration.add(new Ptv::Core::CommandManager());
    modifier = registration.add(new Ptv::Data::DataModifierAsync(commands));
    // Counts how deep commands are nested. For an edit with one nested command the depth goes 1,
    // 2, back to 1 when the nested one succeeds, then 0 when the outer one does, and only the
    // outer one is recorded.
    QObject::connect(commands.get(), &Ptv::Core::ICommandManager::beforeCommandExecutionSignal, commands.get(),
                     [this](const Ptv::Core::ICommand::SPtr&) { ++m_depth; });
    QObject::connect(commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal, commands.get(),
                     [this](const Ptv::Core::ICommand::SPtr& command) {
                         if (--m_depth == 0)
                             executed.append(command);
                     });
    // A failed command lowers the depth too but is not recorded, so undoLast never picks it.
    QObject::connect(commands.get(), &Ptv::Core::ICommandManager::commandFailedSignal, commands.get(),
                     [this](const Ptv::Core::ICommand::SPtr&) { --m_depth; });
    dictionary = registration.add(new DependenciesDictionary());
    packages = registration.add(new PackagesListManager());
    manager = registration.add(new DependencyManager(dictionary, packages));
    notifier = registration.add(new DataNotifier());

    compInstances = new DataDynamicFactory<SyncCompInstance>();
    notifier->addFunctor(compInstances);
    functionInstances = new DataDynamicFactory<SyncFunctionInstance>();
    notifier->addFunctor(functionInstances);
    notifier->addFunctor(new DataStaticFactory<SyncGraphRootOutput>());
    notifier->addFunctor(new DataStaticFactory<SyncFunctionType>());
    notifier->addFunctor(new DataStaticFactory<SyncGraphPrimaryInput>());
    const QSharedPointer<DependenciesDictionary> shared = dictionary;
    // Passed to the four Retrieve factories so that their behaviours can be given the dictionary.
    // The lambda holds its own shared pointer, which keeps the dictionary alive for as long as a
    // factory keeps the function.
    const std::function<void(DependenciesDictionary::RetrieveDependency*)> give =
        [shared](DependenciesDictionary::RetrieveDependency* behaviour) { behaviour->setDependenciesDictionary(shared); };
    notifier->addFunctor(new DataDynamicFactory<RetrieveCompFilterDependency>(give));
    notifier->addFunctor(new DataDynamicFactory<RetrieveCompInputBridgeDependency>(give));
    notifier->addFunctor(new DataDynamicFactory<RetrieveCompInstanceDependency>(give));
    notifier->addFunctor(new DataDynamicFactory<RetrieveFunctionInstanceDependency>(give));
    // Comes last, so that all nine factories are already added when the notifier is given the
    // package tree.
    notifier->setRoot(packages->getRoot());
}

Services::~Services()
{
    // The services end with the registration, in the order they were
    // registered: the packages go before the behaviours, so that tearing
    // down writes nothing into them.
    executed.clear();
    // registration is the first member and so is destroyed after all the others. Letting go of
    // these pointers here leaves the end of the services to it. The recorded commands were dropped
    // before that, while the packages still stood.
    notifier.reset();
    manager.reset();
    packages.reset();
}

// Registers a list of one record and returns the pointer it was given, so that newPackage can be
// called inside the argument list and the result kept.
Package* Services::addPackage(Package* package, std::uint32_t uid, const QString& path)
{
    PackageToLoad record;
    record.uid = uid;
    record.path = path;
    record.package = package;
    packages->registerPackages({record});
    return package;
}

void Services::edit(const std::function<void(Ptv::Data::ModificationContext&)>& change)
{
    // A command that throws (a listener failed it) announces neither its
    // success nor its failure: the depth is what it was.
    const int depth = m_depth;
    // Changes nothing after a normal run, where the signals have already balanced. After a throw
    // the depth would otherwise stay at 1, later top-level commands would end at 1 instead of 0,
    // and `executed` would stop growing.
    const auto restore = qScopeGuard([this, depth] { m_depth = depth; });
    modifier->executeModification(
        [&change](Ptv::Data::ModificationContext& context) {
            change(context);
            return true;
        },
        QStringLiteral("Edit"));
}

// Calls undo on the command itself and leaves it in `executed`, so that redoLast finds the same
// one. Returns false when nothing was recorded, when the command cannot be undone, or when the
// undo itself reports false.
bool Services::undoLast()
{
    if (executed.isEmpty())
        return false;
    auto undoable = executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    return undoable && undoable->undo();
}

bool Services::redoLast()
{
    if (executed.isEmpty())
        return false;
    // The cast gives a null pointer for a command that is not undoable, and the result is then
    // false.
    auto undoable = executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    return undoable && undoable->redo();
}

// The vector is filled on the first call and lives until the program ends, so the reference can be
// kept.
const std::vector<Frame>& allFrames()
{
    static const std::vector<Frame> frames(std::begin(InstanceEditDraws::everyFrame),
                                           std::end(InstanceEditDraws::everyFrame));
    return frames;
}

// The result follows from the frame alone; it is not measured on the data. Only the frames with a
// surrounding edit touch `outer`, adding one "+" to its value, so "a" becomes "a+" before the
// nested command runs.
bool runInFrame(Services& services, Frame frame, const std::function<void(Ptv::Data::ModificationContext&)>& edit,
                Ptv::Data::Attribute<std::string>* outer)
{
    using Ptv::Data::ModificationContext;
    // Makes a new command on each call. With holds false the edit is still carried out first, and
    // the command then reports failure. The edit is captured by reference, so the command's
    // function relies on the caller's `edit` still existing.
    const auto nested = [&](bool holds) {
        return Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [&edit, holds](ModificationContext& inner) {
                edit(inner);
                return holds;
            },
            QStringLiteral("Nested")));
    };
    switch (frame) {
    case Frame::Plain:
        services.edit(edit);
        return true;
    // The two frames differ only in what the nested command returns. The outer edit reports
    // success in both, so with NestedFailing the "+" on `outer` stays while the nested change is
    // taken back.
    case Frame::Nested:
    case Frame::NestedFailing:
        services.edit([&](ModificationContext& context) {
            if (outer)
                outer->setValue(context, outer->value() + "+");
            services.commands->execute(nested(frame == Frame::Nested));
        });
        return frame == Frame::Nested;
    case Frame::CancelledAfterDelivery:
        // Goes to the modifier directly because Services::edit always reports success, and this
        // frame needs the outer edit to return false.
        services.modifier->executeModification(
            [&](ModificationContext& context) {
                if (outer)
                    outer->setValue(context, outer->value() + "+");
                services.commands->execute(nested(true));
                // Cancelled only after the nested command has finished, so that its change has
                // been delivered before the rollback; cancelling earlier would test a different
                // frame.
                context.cancel();
                return false;
            },
            QStringLiteral("Cancelled"));
        return false;
    case Frame::FailedByAListener: {
        TestSupport::ThrowingDataListener thrower;
        Ptv::Data::BaseObject* root = services.packages->getRoot().get();
        root->addListener(thrower);
        // The exception is part of this frame, so it ends here and not in the test. By the time it
        // is caught, Services::edit has put the depth back.
        try {
            services.edit(edit);
        } catch (const std::runtime_error&) {
        }
        // The listener is local to this case and has to be off the root before it goes out of
        // scope.
        root->removeListener(&thrower);
        return false;
    }
    // Three levels: the inner command succeeds, the middle one fails and takes the inner change
    // back with it, and the outer edit succeeds. The depth runs 1, 2, 3, 2, 1, 0, so only the
    // outer edit is recorded.
    case Frame::NestedInAFailingEditAfterDelivery:
        services.edit([&](ModificationContext& context) {
            if (outer)
                outer->setValue(context, outer->value() + "+");
            services.commands->execute(Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                [&](ModificationContext&) {
                    services.commands->execute(nested(true));
                    return false;
                },
                QStringLiteral("Failing"))));
        });
        return false;
    case Frame::Undone:
        services.edit(edit);
        services.undoLast();
        return false;
    // Undo and redo both act on the last entry of `executed`, which is the edit made just above.
    case Frame::Redone:
        services.edit(edit);
        services.undoLast();
        services.redoLast();
        return true;
    }
    // Reached only by a Frame value that none of the cases names.
    return false;
}

// Sets the identifier only; uid and path come with Services::addPackage.
Package* newPackage(const std::string& identifier)
{
    auto* package = new Package();
    package->identifier.setValueNoHistory(identifier);
    return package;
}

namespace {

// Finds the list that takes new items: packages and groups have one, and any other parent gives
// null. The builders then still return their item but attach it to nothing, which leaves placing
// it to the caller.
Ptv::Data::ContainerListBase* behaviorItemsOf(Ptv::Data::BaseObject& parent)
{
    if (auto* package = dynamic_cast<Package*>(&parent))
        return &package->content;
    if (auto* group = dynamic_cast<Group*>(&parent))
        return &group->content;
    return nullptr;
}

// Shared by graphs and functions. The input belongs to no list yet, so the caller has to append
// it.
ParamInput* behaviorNewInput(const Port& port)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(port.identifier);
    input->uid.setValueNoHistory(port.uid);
    input->type.setValueNoHistory(port.type);
    input->isConnectable.setValueNoHistory(port.connectable);
    return input;
}

} // namespace

// The graph is filled completely before it joins the parent, so a parent that is already
// registered receives it with its outputs and inputs in place.
Graph* addGraph(Ptv::Data::BaseObject& parent, const std::string& identifier, std::uint32_t uid,
                const std::vector<Port>& outputs, const std::vector<Port>& inputs)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(identifier);
    graph->uid.setValueNoHistory(uid);
    for (const Port& port : outputs) {
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory(port.identifier);
        output->uid.setValueNoHistory(port.uid);
        // For an output the port's type is stored as its channels, and the port's connectable flag
        // is not used.
        output->channels.setValueNoHistory(port.type);
        graph->graphOutputs.pushBackNoHistory(output);
    }
    for (const Port& port : inputs)
        graph->paramInputs.pushBackNoHistory(behaviorNewInput(port));
    if (Ptv::Data::ContainerListBase* items = behaviorItemsOf(parent))
        items->pushBackNoHistory(graph);
    return graph;
}

// The node uses two uids: with uid 10 the node is 10 and its output 11. Nothing checks for
// clashes, so neighbouring nodes need uids at least two apart.
CompNode* addFilterNode(Graph& graph, std::uint32_t uid, const std::string& filter,
                        const std::vector<std::pair<std::string, std::string>>& parameters)
{
    auto* node = new CompNode();
    node->uid.setValueNoHistory(uid);
    auto* implementation = new CompFilter();
    implementation->filter.setValueNoHistory(filter);
    for (const auto& [name, value] : parameters)
        DataController::appendConstantParameter(implementation->parameters, name, value);
    node->compImplementation.setNoHistory(implementation);
    auto* output = new CompOutput();
    output->uid.setValueNoHistory(uid + 1);
    output->compType.setValueNoHistory(1);
    node->compOutputs.pushBackNoHistory(output);
    graph.compNodes.pushBackNoHistory(node);
    return node;
}

// Source and output are stored as plain uids and are not looked up, so the order of building does
// not matter. To link from a node that addFilterNode made with uid 10, pass 10 and 11.
void addLink(CompNode& node, const std::string& input, std::uint32_t source, std::uint32_t sourceOutput)
{
    auto* connection = new Connection();
    connection->identifier.setValueNoHistory(input);
    connection->connRef.setValueNoHistory(source);
    connection->connRefOutput.setValueNoHistory(sourceOutput);
    node.connections.pushBackNoHistory(connection);
}

// Runs as a recorded edit, so a following undoLast acts on this creation. The result stays null if
// the edit ends before the node is assigned.
CompNode* addInstanceNode(Services& services, Graph& graph, Graph& instanced)
{
    CompNode* node = nullptr;
    services.edit([&](Ptv::Data::ModificationContext& context) {
        node = DataController::createInstanceNode(context, graph, Ptv::Data::DataPointerBox<Graph>(&instanced));
    });
    return node;
}

// Builds the inputs, then the function graph with its nodes, and attaches the finished function to
// the parent last. The stored type is taken as given and is not derived from the root node.
Function* addFunction(Ptv::Data::BaseObject& parent, const std::string& identifier, std::uint32_t uid,
                      std::uint32_t type, std::uint32_t root,
                      const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& nodes,
                      const std::vector<std::string>& inputs)
{
    auto* function = new Function();
    function->identifier.setValueNoHistory(identifier);
    function->uid.setValueNoHistory(uid);
    function->type.setValueNoHistory(type);
    for (const std::string& name : inputs) {
        Port port;
        port.identifier = name;
        // The list size before the append serves as the index, so the inputs of a function with
        // uid 20 get 1020, 1021 and so on.
        port.uid = uid + 1000 + std::uint32_t(function->paramInputs.size());
        port.type = 256;
        function->paramInputs.pushBackNoHistory(behaviorNewInput(port));
    }
    auto* body = new FuncGraph();
    // This is a node uid, not a position in nodes: it should equal the first element of one of the
    // tuples, which is not checked here.
    body->rootNode.setValueNoHistory(root);
    for (const auto& [nodeUid, nodeType, kind] : nodes) {
        auto* node = new FuncNode();
        node->uid.setValueNoHistory(nodeUid);
        node->type.setValueNoHistory(nodeType);
        node->function.setValueNoHistory(kind);
        body->paramNodes.pushBackNoHistory(node);
    }
    function->paramValue.setNoHistory(body);
    if (Ptv::Data::ContainerListBase* items = behaviorItemsOf(parent))
        items->pushBackNoHistory(function);
    return function;
}

} // namespace BehaviorTest
