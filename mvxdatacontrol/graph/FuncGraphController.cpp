/*
 * Keeps one node controller per node of a function graph and turns the graph's edits into undoable
 * modifications. A change of the node list goes through m_nodeSequence, whose insert, remove and
 * move steps keep m_mirror in graph order and hand new or dropped controllers to the base class.
 * The edit methods change data inside GraphEdits::run and leave the controllers to the listeners;
 * a new node's controller is then looked up by uid. Queries start from the stored output node or
 * from the graph's owner. Signals may delete the controller, so a LifeGuard is tested before
 * members are touched again.
 */
#include "mvxdatacontrol/graph/FuncGraphController.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "data/AttachedListener.h"
#include "core/LifeGuard.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/ControllersUnderConstruction.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FunctionController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Function;
using Ptv::MVXData::Content::GUIObject;
using Ptv::MVXData::Content::Parameter;

namespace {

QString funcGraphText(const char* text)
{
    // A text that has no translation comes back unchanged, so the literals given by the edits also
    // serve as their default names.
    return QCoreApplication::translate("Ptv::MVXDataControl::FuncGraphController", text);
}

/// A function calling itself asks for the controller under construction.
using FuncGraphsUnderConstruction = ControllersUnderConstruction<FuncGraph, FuncGraphController>;

/// The parameter or package function whose value the graph is.
Ptv::Data::BaseObject* funcGraphOwner(const FuncGraph* graph)
{
    // Two levels up: the graph sits in a value object, and that value sits in its owner. A null at
    // either level gives null.
    Ptv::Data::BaseObject* value = graph ? graph->parent() : nullptr;
    return value ? value->parent() : nullptr;
}

/// The node-library description of a node parameter, through the
/// controller of the node that holds it; null when none is known.
const Ptv::MVXData::Desc::Parameter* funcGraphParameterDescription(const Parameter& parameter)
{
    // Climbs from the parameter to its list and to the list's holder. For a node's parameter the
    // CompNode is two levels above that holder; for a parameter of a graph the holder is the graph
    // itself.
    Ptv::Data::BaseObject* list = parameter.parent();
    Ptv::Data::BaseObject* holder = list ? list->parent() : nullptr;
    auto* node = holder ? dynamic_cast<Ptv::MVXData::Content::CompNode*>(holder->parent()
                                                                             ? holder->parent()->parent()
                                                                             : nullptr)
                        : nullptr;
    if (node) {
        auto* controller = dynamic_cast<CompNodeController*>(
            CompNodeController::findController(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>(node)));
        // A node without a controller of this kind ends the search with null; the common
        // parameters further down are meant for graphs alone.
        return controller ? controller->getParameterDesc(parameter.name.value()) : nullptr;
    }
    // A parameter of a graph itself: one of the common parameters.
    if (dynamic_cast<Ptv::MVXData::Content::Graph*>(holder)) {
        DataDescAccessor* library = DataDescAccessor::instance();
        if (library && library->getCommonParameters())
            return library->getCommonParameters()->getParameter(parameter.name.value());
    }
    return nullptr;
}

/// The uid a GUI object is pinned to: the second of exactly two
/// "?"-separated parts of its dependency, read as a decimal number.
bool funcGraphPinnedUid(const std::string& dependency, std::uint32_t& uid)
{
    if (dependency.empty())
        return false;
    // Empty parts are kept, so "?12" still counts as two parts and gives uid 12, while "12" (one
    // part) and "a?b?12" (three parts) are refused.
    const QStringList parts = QString::fromStdString(dependency).split(QLatin1Char('?'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    bool ok = false;
    // A second part that is no number still returns true but with uid 0: "a?x" gives 0, and so
    // does a number too large for 32 bits. The caller compares the uid itself, so such an object
    // matches no node with a non-zero uid.
    uid = parts.at(1).toUInt(&ok, 10);
    if (!ok)
        uid = 0;
    return true;
}

} // namespace

FuncGraphController* FuncGraphController::fromGraphBox(const FuncGraphBox& graph)
{
    FuncGraph* data = graph.get();
    if (!data)
        return nullptr;
    // Asked before the listener, because the constructor of a graph's controller builds node
    // controllers that may ask for this same graph again. The entry found here stops that from
    // starting a second build.
    if (FuncGraphController* building = FuncGraphsUnderConstruction::find(data))
        return building;
    return GraphControllerListener::controllerOf<FuncGraphController>(GraphControllerListener::ObjectBox(data));
}

FuncGraphController::FuncGraphController(const FuncGraphBox& graph)
    : m_graph(graph)
    , m_nodeSequence(nodeSteps())
{
    // Built on an empty box, the controller stays inert: it has no listeners and no options, which
    // is why getOption and setOption test m_options.
    FuncGraph* data = graph.get();
    if (!data)
        return;
    // Open until the constructor returns, so that fromGraphBox finds this controller while
    // syncNodeControllers builds the nodes below.
    const FuncGraphsUnderConstruction::Scope building(data, this);
    m_nodesListener.connect(this, &FuncGraphController::onNodesChanged);
    data->paramNodes.addListener(m_nodesListener);
    // Without a change list the whole node list is filled in, and without a context nothing is
    // recorded in a modification.
    syncNodeControllers(nullptr, nullptr);
    clearAddedNodeControllers();
    m_outputNodeListener.connect([this](const Ptv::Data::DataMessage&) {
        // A slot may close this controller.
        const Ptv::Core::LifeGuard alive(this);
        outputNodeChanged();
        if (alive)
            graphChanged();
    });
    // Two signals follow a change of the output node: the particular one first, then the general
    // graphChanged.
    data->rootNode.addListener(m_outputNodeListener);
    m_ownerListener.connect([this](const Ptv::Data::DataMessage&) { ownerChanged(); });
    watchOwner();
    m_options = std::make_unique<OptionsController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>(&data->options));
}

FuncGraphController::~FuncGraphController()
{
    // By its own entry, not through the graph: a controller dies with its
    // graph too, when the graph is no longer a FuncGraph but a bare data object.
    FuncGraphsUnderConstruction::forget(this);
    // Both are let go while the other members still exist. The mirror holds plain pointers it does
    // not own, so clearing it deletes no controller.
    m_options.reset();
    m_mirror.clear();
}

void FuncGraphController::watchOwner()
{
    // Listens to the fields of the owner that its description is read from: identifier and
    // attributes of a function, name of a parameter. An owner of another kind is not watched. The
    // constructor calls this once, so an added field that getOwnerDescription reads needs its
    // listener here.
    Ptv::Data::BaseObject* owner = funcGraphOwner(m_graph.get());
    if (auto* function = dynamic_cast<Function*>(owner)) {
        function->identifier.addListener(m_ownerListener);
        function->attributes.addListener(m_ownerListener);
    } else if (auto* parameter = dynamic_cast<Parameter*>(owner)) {
        parameter->name.addListener(m_ownerListener);
    }
}

// ---- Node controllers ---------------------------------------------------------------

Ptv::Data::ChildChangeSequence::Steps FuncGraphController::nodeSteps()
{
    // The steps are stored and run later by m_nodeSequence, in both fill and replay. They work by
    // position, as a removed child may no longer tell which controller it had; the mirror supplies
    // that answer.
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        auto* node = dynamic_cast<FuncNode*>(child);
        if (!node)
            return;
        auto* controller = new FuncNodeController(FuncNodeController::FuncNodeBox(node), this);
        // Entered in the mirror before the base class hears of it, since the position below is
        // worked out from the controller that follows it there.
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(at), controller);
        // In the base list before the controller that follows it in the
        // graph, so that both lists keep the graph's order.
        int position = -1;
        // Example: with A and B present, a node N inserted at 1 makes the mirror A, N, B. B is the
        // follower and stands at 1 in the base list, so the position is 1. Had the base list
        // another controller X in front, place 1 would hold A, and indexOf would find B at 2. A
        // node added last has no follower and keeps -1.
        if (at + 1 < m_mirror.size()) {
            // Both lists keep the graph's order: the follower is found at the
            // same place, unless the base list holds other controllers too.
            const auto& controllers = getNodeControllers();
            position = at < std::size_t(controllers.size()) && controllers.at(qsizetype(at)) == m_mirror[at + 1]
                           ? int(at)
                           : int(controllers.indexOf(m_mirror[at + 1]));
        }
        // The node controllers die before this controller's signals.
        controller->displayChanged.connect([this] { graphChanged(); });
        // Noted before the announcement, so that a remove step caused by a slot can take the
        // controller out of m_created again.
        m_created.push_back(controller);
        // Last: a slot may remove the node again or close this controller.
        insertNodeController(controller, position);
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_mirror.size())
            return;
        FuncNodeController* controller = m_mirror[at];
        // Out of the mirror and out of m_created before the base class removes it, so that neither
        // list still names the controller when slots run or when it is deleted.
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(at));
        std::erase(m_created, controller);
        removeNodeController(controller, int(at));
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        FuncNodeController* controller = m_mirror[from];
        // The target index counts in the list without the moved entry. Moving 0 to 2 in A, B, C
        // first leaves B, C and then gives B, C, A.
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), controller);
    };
    return steps;
}

// Runs the steps, then has the links of the newly built nodes watched. Links come second because a
// link may join two nodes of the same change, and both controllers should exist by then.
bool FuncGraphController::syncNodeControllers(Ptv::Data::ModificationContext* context,
                                              const Ptv::Data::ChildChangeList* changes)
{
    FuncGraph* data = m_graph.get();
    if (!data)
        return true;
    const auto outcome =
        changes ? m_nodeSequence.replay(data->paramNodes, *changes) : m_nodeSequence.fill(data->paramNodes);
    // Ended means that a slot deleted this controller during the steps, so not even a member may
    // be read after it.
    if (outcome == Ptv::Data::ChildChangeSequence::Ended)
        return false;
    // The replay that brought the controllers in step watches the new
    // nodes' connections, once the nodes that a slot removed again are out.
    if (outcome == Ptv::Data::ChildChangeSequence::Waiting)
        return true;
    // Taken out of the member first: slots reached from addConnections may change the node list
    // and fill m_created again while this loop is running.
    std::vector<FuncNodeController*> created;
    created.swap(m_created);
    const Ptv::Core::LifeGuard alive(this);
    for (FuncNodeController* controller : created) {
        // Removed ones are deleted once the modification has ended.
        FuncNode* node = controller->getFuncNode().get();
        // A node that has left this graph's list gets no links, even though its controller can
        // still be reached here.
        if (!node || node->parent() != &data->paramNodes)
            continue;
        addConnections(context, node->connections, node->uid.value());
        if (!alive)
            return false;
    }
    return true;
}

void FuncGraphController::onNodesChanged(const Ptv::Data::DataMessage& message)
{
    // A false result means this object is gone, so nothing may be called on it then.
    if (syncNodeControllers(message.context, &message.changes))
        clearAddedNodeControllers();
}

// ---- Queries -----------------------------------------------------------------------

FuncNodeController* FuncGraphController::getOutputNodeController() const
{
    FuncGraph* data = m_graph.get();
    // Uid 0 stands for no output node. A uid whose node has no FuncNodeController gives null as
    // well.
    if (!data || data->rootNode.value() == 0)
        return nullptr;
    return dynamic_cast<FuncNodeController*>(findNodeController(data->rootNode.value()));
}

FuncNodeController* FuncGraphController::findNodeController(
    const Ptv::Data::DataPointerBox<FuncNode>& node) const
{
    const FuncNode* data = node.get();
    if (!data)
        return nullptr;
    // Compares the data objects themselves and not their uids, so a node of another graph with an
    // equal uid is not mistaken for this one.
    for (FuncNodeController* controller : m_mirror) {
        if (controller->getFuncNode().get() == data)
            return controller;
    }
    return nullptr;
}

FuncNodeController* FuncGraphController::getRootNodeController(const Ptv::Data::DataPointerBox<FuncNode>& node)
{
    // The node's parent is the node list and the list's parent the graph. A detached node has no
    // list and gives null; otherwise the graph's controller may be created by this call.
    FuncNode* data = node.get();
    Ptv::Data::BaseObject* list = data ? data->parent() : nullptr;
    auto* graph = list ? dynamic_cast<FuncGraph*>(list->parent()) : nullptr;
    FuncGraphController* controller = graph ? fromGraphBox(FuncGraphBox(graph)) : nullptr;
    return controller ? controller->findNodeController(node) : nullptr;
}

QList<FuncNodeController*> FuncGraphController::getNodesUsingVariable(const std::string& name) const
{
    QList<FuncNodeController*> readers;
    for (NodeController* node : getNodeControllers()) {
        auto* function = dynamic_cast<FuncNodeController*>(node);
        if (function && function->readsVariable(name))
            readers.append(function);
    }
    return readers;
}

bool FuncGraphController::usesVariable(const std::string& name) const
{
    // A fresh memo for one question. Callers with several checks pass their own, so that graphs
    // already answered are not walked again.
    VariableMemo memo;
    return usesVariable(name, memo);
}

bool FuncGraphController::usesVariable(const std::string& name, VariableMemo& memo) const
{
    return usesAnyVariable(VariableNames(name), memo);
}

// Searches upstream from the output node, so a reader that feeds nothing does not count. Called
// functions are entered as they are met, and the memo receives an answer for each graph entered.
bool FuncGraphController::usesAnyVariable(const VariableNames& names, VariableMemo& memo) const
{
    // A graph under way reached again through its own instances adds
    // nothing new.
    bool uses = false;
    // begin refuses a graph that is already answered or under way and puts what is known in uses;
    // a graph it accepts must be closed with finish.
    if (!memo.begin(this, uses))
        return uses;
    // The graphs of instanced functions are walked with a stack of their
    // own, however deep functions instance functions: an entry is a graph
    // under way, the nodes it has still to look at (from its output node up
    // its sources) and those it has looked at.
    struct Walk
    {
        // The shared pointer beside the graph keeps the called function's controller, and with it
        // the graph's, alive while the walk is inside. The starting graph has none, being this
        // object.
        const FuncGraphController* graph;
        QSharedPointer<FunctionController> function;
        std::vector<NodeController*> pending;
        std::unordered_set<const NodeController*> visited;
    };
    std::vector<Walk> walks;
    // Opens a graph at its output node. A graph without one starts with nothing pending and is
    // answered false on the next round.
    const auto enter = [&walks](const FuncGraphController* graph, QSharedPointer<FunctionController> function) {
        Walk walk{graph, std::move(function), {}, {}};
        if (FuncNodeController* output = graph->getOutputNodeController())
            walk.pending.push_back(output);
        walk.visited.reserve(std::size_t(graph->getNodeControllers().size()));
        walks.push_back(std::move(walk));
    };
    enter(this, {});
    while (!walks.empty() && !uses) {
        // This reference ends as soon as enter pushes another entry, because the vector may move
        // its contents. That is why enter comes last in the loop body.
        Walk& walk = walks.back();
        if (walk.pending.empty()) {
            // All that feeds the output has been looked at without a reader, so the graph is
            // answered false and the walk returns to its caller's remaining nodes.
            memo.finish(walk.graph, false);
            walks.pop_back();
            continue;
        }
        NodeController* node = walk.pending.back();
        walk.pending.pop_back();
        // A node feeding several inputs is pending several times but is looked at once; this also
        // ends the walk when links form a ring.
        if (!node || !walk.visited.insert(node).second)
            continue;
        auto* function = dynamic_cast<FuncNodeController*>(node);
        if (function && function->readsAnyVariable(names)) {
            uses = true;
            break;
        }
        for (InputConnectorController* input : node->getInputConnectorControllers()) {
            for (ConnectorController* linked : input->getConnectedNodes())
                walk.pending.push_back(linked->getNodeController());
        }
        if (!function)
            continue;
        QSharedPointer<FunctionController> instanced = function->getInstancedFunctionController();
        const FuncGraphController* graph = instanced ? instanced->getGraphController() : nullptr;
        bool known = false;
        if (!graph)
            continue;
        // A known true stops the whole search, and a known false lets it go on with the next node.
        // When it stops, the graphs still on the stack each call the next: if f calls g and g
        // calls h, a reader in h marks h, g and f true.
        if (!memo.begin(graph, known))
            uses = known;
        else
            enter(graph, std::move(instanced));
    }
    // A reader found: every graph on the way to it reads the variable.
    for (const Walk& walk : walks)
        memo.finish(walk.graph, true);
    return uses;
}

unsigned FuncGraphController::getExpectedOutputTypes() const
{
    Ptv::Data::BaseObject* owner = funcGraphOwner(m_graph.get());
    // A detached owner expects no type. With 0, isOutputTypeCompatible finds no common bit, and
    // setOutputNode then refuses the node.
    if (!owner || !owner->isAttachedToRoot())
        return 0;
    if (dynamic_cast<Function*>(owner))
        return FunctionValueTypes;
    if (auto* parameter = dynamic_cast<Parameter*>(owner)) {
        const Ptv::MVXData::Desc::Parameter* description = funcGraphParameterDescription(*parameter);
        // A parameter the node library does not describe expects 0 too, so no node can be chosen
        // as its output.
        return description ? unsigned(description->type) : 0u;
    }
    return 0;
}

FuncGraphController::OwnerDescription FuncGraphController::getOwnerDescription() const
{
    OwnerDescription record;
    FuncGraph* data = m_graph.get();
    if (!data)
        return record;
    Ptv::Data::BaseObject* owner = funcGraphOwner(data);
    // A function's texts are its own data and are shown as written; a parameter's label and
    // description come from the library and are translated.
    if (auto* function = dynamic_cast<Function*>(owner)) {
        record.kindName = QCoreApplication::translate("Ptv::MVXData::Desc::Packages", "Function");
        record.kindHelp = QCoreApplication::translate(
            "Ptv::MVXData::Desc::Packages", "<b>Function</b> is a graph with typed inputs which returns  a typed value");
        record.identifier = QString::fromStdString(function->identifier.value());
        record.description = QString::fromStdString(function->attributes.description.value());
        record.label = QString::fromStdString(function->attributes.label.value());
    } else if (auto* parameter = dynamic_cast<Parameter*>(owner)) {
        record.kindName = QCoreApplication::translate("Ptv::MVXData::Desc::Packages", "Parameter");
        record.identifier = QString::fromStdString(parameter->name.value());
        // Without a description the label stays empty, and getLabel then shows the parameter's
        // name.
        if (const Ptv::MVXData::Desc::Parameter* description = funcGraphParameterDescription(*parameter)) {
            if (!description->label.empty())
                record.label = QCoreApplication::translate("Ptv::MVXData::Desc::Filters", description->label.c_str());
            if (!description->description.empty())
                record.description =
                    QCoreApplication::translate("Ptv::MVXData::Desc::Filters", description->description.c_str());
        }
    }
    return record;
}

QString FuncGraphController::getLabel() const
{
    if (!m_graph.get())
        return {};
    const OwnerDescription owner = getOwnerDescription();
    if (!owner.label.isEmpty())
        return owner.label;
    if (!owner.identifier.isEmpty())
        return owner.identifier;
    return owner.kindName;
}

QVariant FuncGraphController::getOption(const QString& name, const QVariant& defaultValue) const
{
    return m_options ? m_options->getOption(name, defaultValue) : defaultValue;
}

void FuncGraphController::setOption(const QString& name, const QVariant& value)
{
    if (m_options)
        m_options->setOption(name, value);
}

// ---- Edits -------------------------------------------------------------------------

FuncNodeController* FuncGraphController::addFunctionNode(int functionKind)
{
    // The lambda holds its own box of the graph and reads nothing through this object, which a
    // slot may delete during the run.
    const FuncGraphBox graph = m_graph;
    std::uint32_t uid = 0;
    // A slot of the edit's announcements may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, functionKind, &uid](Ptv::Data::ModificationContext& context) {
            FuncGraph* data = graph.get();
            // The uid, not the node pointer, is carried out of the edit. While it is still 0 the
            // result is false, which reports that nothing was added.
            if (FuncNode* node = data ? DataController::createFunctionNode(context, *data, functionKind) : nullptr)
                uid = node->uid.value();
            return uid != 0;
        },
        funcGraphText("Add function node"));
    // The node's controller was built by the list's listener during the run, so it can be looked
    // up now. The guard is tested first because the lookup reads members.
    return uid == 0 || !alive ? nullptr : dynamic_cast<FuncNodeController*>(findNodeController(uid));
}

FuncNodeController* FuncGraphController::addFuncInstanceNode(const FunctionBox& function)
{
    // Same course as addFunctionNode; the function to call travels as a box, copied into the
    // lambda.
    const FuncGraphBox graph = m_graph;
    std::uint32_t uid = 0;
    // A slot of the edit's announcements may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, function, &uid](Ptv::Data::ModificationContext& context) {
            FuncGraph* data = graph.get();
            if (FuncNode* node = data ? DataController::createFuncInstanceNode(context, *data, function) : nullptr)
                uid = node->uid.value();
            return uid != 0;
        },
        funcGraphText("Add Function Instance Node"));
    return uid == 0 || !alive ? nullptr : dynamic_cast<FuncNodeController*>(findNodeController(uid));
}

void FuncGraphController::setOutputNode(FuncNodeController* node)
{
    // Choosing the present output again, or none where there is none, makes no entry in the undo
    // history.
    if (node == getOutputNodeController())
        return;
    // The resolved type is asked for, so a generic node is judged by the type its links have given
    // it. Clearing the output with null skips this test.
    if (node && !node->isOutputTypeCompatible(true))
        return;
    const FuncGraphBox graph = m_graph;
    // Read before the run, so that the lambda needs the number alone and not the controller.
    const std::uint32_t uid = node ? node->getNodeUid() : 0u;
    GraphEdits::run(
        [graph, uid](Ptv::Data::ModificationContext& context) {
            FuncGraph* data = graph.get();
            if (!data)
                return false;
            data->rootNode.setValue(context, uid);
            return true;
        },
        QStringLiteral("Debug: Setting a node as output"));
}

void FuncGraphController::removeNode(NodeController* node, bool keepFlow)
{
    auto* base = dynamic_cast<BaseNodeController*>(node);
    if (!base || !base->isNodeAlive())
        return;
    const FuncGraphBox graph = m_graph;
    const auto data = base->getNode();
    std::vector<LinkRecord> records;
    // Collected before the edit, while the links into and out of the node still exist to be read.
    if (keepFlow)
        records = collectConnectionsOfNodes({base});
    GraphEdits::run(
        [graph, data, records](Ptv::Data::ModificationContext& context) {
            FuncGraph* target = graph.get();
            auto* removed = dynamic_cast<FuncNode*>(data.get());
            if (!target || !removed)
                return false;
            // The bypass links come first. If restoring them has already taken the node out of the
            // tree, the edit counts as done and the rest is skipped.
            restoreConnections(context, records);
            if (!removed->isAttachedToRoot())
                return true;
            const std::uint32_t uid = removed->uid.value();
            // The output is cleared before the node goes, so that the graph does not keep a root
            // uid without a node.
            if (target->rootNode.value() == uid)
                target->rootNode.setValue(context, 0u);
            for (Ptv::Data::BaseObject* child : target->paramNodes) {
                auto* other = static_cast<FuncNode*>(child);
                if (other == removed)
                    continue;
                for (Ptv::MVXData::Content::Connection* connection : collectNodeConnections(*other)) {
                    // Removing one link may take others of the list with it, hence the test that
                    // this one is still in the tree.
                    if (connection->connRef.value() == uid && connection->isAttachedToRoot())
                        Ptv::MVXDataControl::removeConnection(context, *connection);
                }
            }
            // Every GUI object pinned to the node goes with it: one left
            // behind would point at a node that is gone.
            std::vector<Ptv::Data::BaseObject*> pinnedObjects;
            // Gathered first and erased afterwards, since erasing would disturb the list being
            // walked.
            for (Ptv::Data::BaseObject* child : target->guiObjects) {
                std::uint32_t pinned = 0;
                if (funcGraphPinnedUid(static_cast<GUIObject*>(child)->dependency.value(), pinned) && pinned == uid)
                    pinnedObjects.push_back(child);
            }
            for (Ptv::Data::BaseObject* object : pinnedObjects)
                target->guiObjects.eraseObject(context, object);
            // Last, when the output, the links and the pinned objects no longer refer to its uid.
            target->paramNodes.eraseObject(context, removed);
            return true;
        },
        funcGraphText("Remove Node"));
}

} // namespace Ptv::MVXDataControl
