/*
 * Mirrors the argument list of a node that instances another MDL graph, with one mirror entry per
 * argument and an input connector per entry while inputs are shown. Changes of the argument list
 * are replayed through the insert, remove and move steps; a new path, or nodes coming and going in
 * the instanced graph, lead to updateShownInputs, which replays the whole list through those same
 * steps. Labels, types and default values are read from the constant node that bears the
 * argument's name in the instanced graph. That graph is resolved from the path and remembered only
 * between modifications. The mirror, the connector count and the argument-to-connector map have to
 * change together, since connector positions are computed from them.
 */
#include "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <unordered_set>

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "core/Log.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/PredefinedTypes.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "core/CommandGroupBlock.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLOperandBase;

namespace {

// The context string has to stay the full class name, because translations are looked up by
// context and text together.
QString graphInstanceText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphNodeControllerMDLGraphInstance", text);
}

/// The name of an argument, which names its connector.
const Ptv::Data::Attribute<std::string>* argumentName(const Ptv::Data::BaseObject& child)
{
    // A child that is no operand has no name to offer, so it yields null instead of failing.
    const auto* operand = dynamic_cast<const MDLOperandBase*>(&child);
    return operand ? &operand->name : nullptr;
}

} // namespace

MDLGraphNodeControllerMDLGraphInstance::MDLGraphNodeControllerMDLGraphInstance(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
    , m_sequence(argumentSteps())
{
    // The module layer describes graph instances by the instanced graph's
    // inputs; this node keeps one connector per argument instead.
    dropDescribedConnectors();
    // Without a renderer context the output type stays empty, and getOutputMDLType hands out that
    // empty record.
    if (Ptv::IRay::Context* context = currentIRayContext()) {
        m_outputType.type =
            Ptv::IRay::getPredefinedStructType(*context, Ptv::IRay::MDLTypeStruct::Material, Ptv::IRay::Type::None);
    }
    addOutputConnector()->setDescription(QString());
    MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
    if (!instance)
        return;
    // The mirror is empty: whether the arguments get connectors is only
    // learnt.
    m_showsInputs = showsInputs();
    // m_showsInputs has just been computed, so the updateShownInputs call at the end of this finds
    // nothing to switch; the loop below makes the connectors.
    followInstancedGraph();
    for (const MDLOperandBase* operand : instance->operands.items())
        insertArgument(m_mirror.size(), operand);
    // The listeners are added after the arguments present at the start have been mirrored, so each
    // of those is inserted once, by the loop above.
    m_operandsListener.connect(this, &MDLGraphNodeControllerMDLGraphInstance::onOperandsChanged);
    instance->operands.addListener(m_operandsListener);
    m_argumentNamesListener.connect(this, &MDLGraphNodeControllerMDLGraphInstance::onArgumentsRenamed);
    instance->operands.addListener(m_argumentNamesListener);
    // The message itself is not needed: following again resolves the path anew and compares the
    // result with the controller followed so far.
    m_pathListener.connect([this](const Ptv::Data::DataMessage&) { followInstancedGraph(); });
    instance->path.addListener(m_pathListener);
    if (MDLGraphController* instanced = findInstancedGraphController())
        m_annotations = instanced->getAnnotationListController();
}

// The watch and the signal connections go first, because their callbacks capture this controller
// and use the mirror cleared after them. The connectors are not deleted here; only the references
// to them are dropped.
MDLGraphNodeControllerMDLGraphInstance::~MDLGraphNodeControllerMDLGraphInstance()
{
    m_namedWatch.clear();
    m_followedNodes.clear();
    m_mirror.clear();
    m_connectorOfArgument.clear();
    m_mirrorConnectors = 0;
    m_annotations.reset();
}

MDLGraphNodeControllerMDLGraphInstance* MDLGraphNodeControllerMDLGraphInstance::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    // Tests the same condition as implementation(), so a controller made here starts out with a
    // graph instance implementation.
    if (!node || !node->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>())
        return nullptr;
    return new MDLGraphNodeControllerMDLGraphInstance(node, graphController);
}

// Asked again on every use instead of being stored; null when the node is gone or holds another
// kind of implementation, which the callers check.
MDLGraphNodeImplementationMDLGraphInstance* MDLGraphNodeControllerMDLGraphInstance::implementation() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    return node ? node->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>() : nullptr;
}

// ---- Instanced graph -----------------------------------------------------------------

MDLGraphController* MDLGraphNodeControllerMDLGraphInstance::findInstancedGraphController() const
{
    const MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
    if (!instance)
        return nullptr;
    // Resolved once per committed change: outside any running edit, the
    // answer holds until the next modification starts (or its graph goes).
    const bool keep = !Ptv::Data::ModificationContext::current();
    const std::uint64_t modification = Ptv::Data::ModificationContext::lastContextNumber();
    // A kept answer needs the same modification number and the same path. "Not found" is kept as
    // well; a graph that was found but has since been destroyed leaves the pointer empty while
    // m_instancedFound is still true, and that forces a new lookup.
    const bool known = keep && m_instancedKnown && m_instancedModification == modification
        && m_instancedPath == instance->path.value() && (!m_instancedFound || m_instanced);
    if (!known) {
        // The path is resolved from the packages list above the instance, so an instance that is
        // not below one finds nothing.
        auto* root = Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(instance);
        const Ptv::MVXDataControl::UrlTools::ObjectBox found =
            root ? Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(instance->path.value()))
                 : Ptv::MVXDataControl::UrlTools::ObjectBox();
        auto* graph = dynamic_cast<MDLGraph*>(found.get());
        m_instanced = Ptv::Data::DataPointerBox<MDLGraph>(graph);
        // Whatever the path names is remembered even when it is no graph, so that
        // followInstancedGraph can watch it.
        m_instancedNamed.reset(found.get());
        m_instancedFound = graph != nullptr;
        m_instancedPath = instance->path.value();
        m_instancedModification = modification;
        // During a running modification the result is stored but not marked as known, so the next
        // call resolves the path again and sees changes made in between.
        m_instancedKnown = keep;
    }
    MDLGraph* graph = m_instanced.get();
    return graph ? MDLGraphController::getController(MDLGraphController::GraphBox(graph)) : nullptr;
}

// Null both when the path leads to no graph and when the graph has no constant of that name.
MDLGraphNodeControllerConstant*
MDLGraphNodeControllerMDLGraphInstance::findInstancedConstantNode(const std::string& parameterName) const
{
    const MDLGraphController* instanced = findInstancedGraphController();
    return instanced ? instanced->findConstantByParameterName(parameterName) : nullptr;
}

// Walks breadth first from all outputs of the node to the inputs they feed, looking through
// passthrough nodes. With constant -> passthrough -> A.x and constant -> B.y, B.y comes first and
// A.x second, because the passthrough's links join the end of the queue.
std::vector<std::pair<MDLGraphNodeController*, std::string>>
MDLGraphNodeControllerMDLGraphInstance::collectDownstreamInputs(const MDLGraphNodeController& node)
{
    std::deque<std::pair<MDLGraphNodeController*, std::string>> pending;
    const auto appendLinksOf = [&pending](const Ptv::MVXDataControl::OutputConnectorController& output) {
        for (const Ptv::MVXDataControl::ConnectorController* link : output.getConnectedNodes()) {
            if (auto* target = dynamic_cast<MDLGraphNodeController*>(link->getNodeController()))
                pending.emplace_back(target, link->getIdentifier());
        }
    };
    for (const Ptv::MVXDataControl::OutputConnectorController* output : node.getOutputConnectorControllers())
        appendLinksOf(*output);
    std::vector<std::pair<MDLGraphNodeController*, std::string>> result;
    std::unordered_set<const MDLGraphNodeController*> visited;
    while (!pending.empty()) {
        // Moved out before the pop, which destroys the front element.
        auto entry = std::move(pending.front());
        pending.pop_front();
        // A controller is handled once, for the first link that reaches it; this also ends the
        // walk when passthroughs form a loop.
        if (!visited.insert(entry.first).second)
            continue;
        // A passthrough is never part of the result: the links of its first output take its place,
        // and one without outputs ends that path.
        if (entry.first->isPassthrough()) {
            const auto& outputs = entry.first->getOutputConnectorControllers();
            if (!outputs.isEmpty())
                appendLinksOf(*outputs.front());
            continue;
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::vector<std::shared_ptr<Ptv::IRay::Parameter>>
MDLGraphNodeControllerMDLGraphInstance::getDefinitionParameters(const std::string& name) const
{
    std::vector<std::shared_ptr<Ptv::IRay::Parameter>> parameters;
    const MDLGraphNodeControllerConstant* constant = findInstancedConstantNode(name);
    if (!constant || constant->getOutputConnectorControllers().isEmpty())
        return parameters;
    // A target may itself be a graph instance, which then answers from its own instanced graph.
    // Entries can be null, since a target without a matching parameter still adds its answer.
    for (const auto& [controller, input] : collectDownstreamInputs(*constant))
        parameters.push_back(controller->getDefinitionParameter(input));
    return parameters;
}

// ---- Connectors ------------------------------------------------------------------------

int MDLGraphNodeControllerMDLGraphInstance::connectorPositionOf(std::size_t mirrorPosition) const
{
    // A mirror whose entries all hold a connector, or none does, needs no
    // count: building or appending to a wide instance stays linear.
    if (m_mirrorConnectors == m_mirror.size())
        return int(std::min(mirrorPosition, m_mirror.size()));
    if (m_mirrorConnectors == 0)
        return 0;
    // Only connectors before the position count. For entries with, without and with a connector,
    // mirror position 2 gives connector position 1.
    int position = 0;
    for (std::size_t i = 0; i < mirrorPosition && i < m_mirror.size(); ++i) {
        if (m_mirror[i].connector)
            ++position;
    }
    return position;
}

Ptv::MVXDataControl::InputConnectorController*
MDLGraphNodeControllerMDLGraphInstance::makeInputConnector(const MDLOperandBase& operand)
{
    // No connector while inputs are hidden; the argument still gets its mirror entry. A graph that
    // cannot be found only causes a warning, and the connector is made all the same.
    if (!m_showsInputs)
        return nullptr;
    if (!findInstancedGraphController())
        Ptv::Core::Log::warning(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDL()),
                                QStringLiteral("Referenced MDL Graph not found"));
    return new Ptv::MVXDataControl::InputConnectorController(this, operand.name.value());
}

// Inputs are hidden only when the graph is found and has no constants. A path that resolves to
// nothing counts as showing, so the arguments keep their connectors meanwhile.
bool MDLGraphNodeControllerMDLGraphInstance::showsInputs() const
{
    const MDLGraphController* instanced = findInstancedGraphController();
    return !instanced || instanced->hasConstantNodes();
}

void MDLGraphNodeControllerMDLGraphInstance::followInstancedGraph()
{
    MDLGraphController* instanced = findInstancedGraphController();
    // The signals are connected again only when another controller is followed; the old
    // connections are dropped first, so a graph left behind no longer reaches this node.
    if (instanced != m_followed.data()) {
        m_followedNodes.clear();
        m_followed = instanced;
        if (instanced) {
            // A constant coming matters only to a node that shows no
            // inputs, a node going only to one that does.
            m_followedNodes.emplace_back(instanced->nodeInserted.connect([this](std::uint32_t position) {
                const MDLGraphController* graph = m_followed.data();
                const auto& nodes = graph ? graph->getNodeControllers() : QList<Ptv::MVXDataControl::NodeController*>();
                if (!m_showsInputs && position < std::uint32_t(nodes.size())
                    && dynamic_cast<const MDLGraphNodeControllerConstant*>(nodes.at(qsizetype(position))))
                    updateShownInputs();
            }));
            // The signal gives a position but not what kind of node left, so the question whether
            // any constant remains is asked again.
            m_followedNodes.emplace_back(instanced->nodeRemoved.connect([this](std::uint32_t) {
                if (m_showsInputs)
                    updateShownInputs();
            }));
        }
    }
    // When the path names something other than a graph, that object is watched instead, provided
    // it is still attached to the root.
    if (instanced)
        m_namedWatch.watch(instanced->getGraph());
    else if (Ptv::Data::BaseObject* named = m_instancedNamed.get(); named && named->isAttachedToRoot())
        m_namedWatch.watch(named);
    updateShownInputs();
}

// Compares the arguments by identity and order, so a mirror of a, b is out of step with a list b,
// a. The size test comes first and keeps the indexing below in range.
bool MDLGraphNodeControllerMDLGraphInstance::mirrorInStep() const
{
    const MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
    if (!instance || instance->operands.size() != m_mirror.size())
        return false;
    std::size_t position = 0;
    for (const MDLOperandBase* operand : instance->operands.items()) {
        if (m_mirror[position++].argument != operand)
            return false;
    }
    return true;
}

// Switches all connectors on or off when the answer of showsInputs has changed. A replay can set
// off further changes, even the end of this controller, so the loop asks again after each one,
// under the life guard, until flag and answer agree.
void MDLGraphNodeControllerMDLGraphInstance::updateShownInputs()
{
    const Ptv::Core::LifeGuard alive(this);
    while (alive) {
        const bool shows = showsInputs();
        // Clears a postponed switch too: if the answer has flipped back in the meantime, nothing
        // is left to do.
        if (shows == m_showsInputs) {
            m_shownInputsPending = false;
            return;
        }
        MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
        const Ptv::MVXDataControl::GraphController* graph = getGraphController();
        // A node taken out of its graph shows nothing any more: its
        // controller ends with the running modification.
        if (!instance || (graph && !graph->holdsNodeController(this)))
            return;
        // A replay under way, or a change of the arguments still to come,
        // would meet entries the whole list's replay had already replaced.
        if (m_sequence.isReplaying() || !mirrorInStep()) {
            // onOperandsChanged picks this up once its own replay has brought the mirror level
            // with the list.
            m_shownInputsPending = true;
            return;
        }
        // Set before the replay, because makeInputConnector reads it for every argument inserted
        // again; set afterwards, the replay would rebuild the old state.
        m_showsInputs = shows;
        m_shownInputsPending = false;
        const auto count = std::int64_t(m_mirror.size());
        if (count == 0)
            return;
        // Marks every argument as removed and inserted, so three arguments give the ranges (0, 3)
        // and (0, 3). The node's argument list itself is not altered; only mirror and connectors
        // are rebuilt.
        Ptv::Data::ChildChangeList everyArgument;
        everyArgument.markRemoved(0, count);
        everyArgument.markInserted(0, count);
        if (m_sequence.replay(instance->operands, everyArgument) != Ptv::Data::ChildChangeSequence::Replayed)
            return;
    }
}

// Adds an entry for every child, also for a null operand, which gets no connector: mirror
// positions must keep matching the list positions that later changes refer to.
void MDLGraphNodeControllerMDLGraphInstance::insertArgument(std::size_t at, const MDLOperandBase* operand)
{
    at = std::min(at, m_mirror.size());
    Ptv::MVXDataControl::InputConnectorController* connector = operand ? makeInputConnector(*operand) : nullptr;
    // Connector i stands for argument i, also for an argument inserted
    // before others; its place is counted before the entry comes in.
    const int place = connectorPositionOf(at);
    m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(at), MirrorEntry{operand, connector});
    if (!connector)
        return;
    // Count and map are brought up to date before the connector is inserted, so code reached from
    // that call meets a complete mirror.
    ++m_mirrorConnectors;
    m_connectorOfArgument[operand] = connector;
    insertInputConnectorController(connector, place);
}

// Called from the initializer list, before most of the constructor has run; the steps therefore
// only capture this here and touch members when a replay runs them.
Ptv::Data::ChildChangeSequence::Steps MDLGraphNodeControllerMDLGraphInstance::argumentSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        insertArgument(at, dynamic_cast<const MDLOperandBase*>(child));
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_mirror.size())
            return;
        // Copied, because the erase below destroys the entry. Its argument serves only as a key
        // from here on and is not dereferenced, so it may already be gone.
        const MirrorEntry entry = m_mirror[at];
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(at));
        Ptv::MVXDataControl::InputConnectorController* connector = entry.connector;
        if (!connector)
            return;
        --m_mirrorConnectors;
        // The map entry goes only if it still names this connector; one filed later for the same
        // argument stays.
        if (const auto filed = m_connectorOfArgument.find(entry.argument);
            filed != m_connectorOfArgument.end() && filed->second == connector)
            m_connectorOfArgument.erase(filed);
        // Deleted last, once mirror, count and map no longer refer to it.
        deleteInputConnectorController(connector);
    };
    // The target is the position after the move: from 0 to 2 turns a, b, c into b, c, a. The
    // connector's place is counted on the reordered mirror, and moving an entry leaves the
    // connector count as it was.
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_mirror.size() || to >= m_mirror.size())
            return;
        const MirrorEntry entry = m_mirror[from];
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), entry);
        Ptv::MVXDataControl::InputConnectorController* connector = entry.connector;
        if (connector)
            moveInputConnectorController(connector, connectorPositionOf(to));
    };
    return steps;
}

void MDLGraphNodeControllerMDLGraphInstance::onOperandsChanged(const Ptv::Data::DataMessage& message)
{
    // Messages from objects other than the list itself are ignored here; renamed arguments are
    // handled by onArgumentsRenamed.
    MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
    if (!instance || message.object.get() != &instance->operands)
        return;
    // A switch postponed by updateShownInputs is made up for only after a complete replay, when
    // the mirror can be trusted to match the list.
    if (m_sequence.replay(instance->operands, message.changes) == Ptv::Data::ChildChangeSequence::Replayed
        && m_shownInputsPending)
        updateShownInputs();
}

void MDLGraphNodeControllerMDLGraphInstance::onArgumentsRenamed(const Ptv::Data::DataMessage& message)
{
    const MDLGraphNodeImplementationMDLGraphInstance* instance = implementation();
    // Connectors are found by argument, not by name, so they survive the rename. The input's type
    // is looked up by name, so a new name can lead to another constant and another type.
    if (instance && renameChildConnectors(message, instance->operands, m_connectorOfArgument, argumentName))
        announceInputTypeChanged();
}

// ---- Node-controller questions ------------------------------------------------------

QString MDLGraphNodeControllerMDLGraphInstance::getIdentifier() const
{
    const MDLGraphController* instanced = findInstancedGraphController();
    return instanced ? instanced->getIdentifier() : QStringLiteral("MDL Graph instance");
}

QString MDLGraphNodeControllerMDLGraphInstance::getLabel() const
{
    const MDLGraphController* instanced = findInstancedGraphController();
    return instanced ? instanced->getDisplayName() : QString();
}

QString MDLGraphNodeControllerMDLGraphInstance::getDescription() const
{
    const MDLGraphController* instanced = findInstancedGraphController();
    return instanced ? instanced->getDescription() : QString();
}

Ptv::MVXDataControl::GraphController* MDLGraphNodeControllerMDLGraphInstance::getReferencedGraphController() const
{
    return findInstancedGraphController();
}

void MDLGraphNodeControllerMDLGraphInstance::getInputLabelAndDescription(const std::string& identifier,
                                                                         QString& label, QString& description) const
{
    // Both texts are left as the caller passed them when there is no such constant.
    if (const MDLGraphNodeControllerConstant* constant = findInstancedConstantNode(identifier)) {
        label = constant->getLabel();
        description = constant->getDescription();
    }
}

// Takes the value from the constant in the instanced graph; nothing happens unless both the
// argument and that constant have a parameter. Marking it as default matters afterwards, because
// prepareForEditing refreshes only arguments so marked.
void MDLGraphNodeControllerMDLGraphInstance::resetParameterValue(const std::string& identifier)
{
    const auto parameter = getParametersController()->getParameter(identifier);
    const MDLGraphNodeControllerConstant* constant = findInstancedConstantNode(identifier);
    const auto source = constant ? constant->getParameterController() : nullptr;
    if (!parameter || !source)
        return;
    const Ptv::Core::CommandGroupBlock group(QStringLiteral("Reset MDL parameter value"));
    parameter->setValue(source->getValue(), false, nullptr);
    parameter->setIsDefaultValue(true);
}

// The index is ignored, as the constructor adds a single output and sets its type once.
MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerMDLGraphInstance::getOutputMDLType(int) const
{
    return m_outputType;
}

// An input has the type that the constant of its name gives at its output; null without such a
// constant.
Ptv::IRay::Type::SPtr MDLGraphNodeControllerMDLGraphInstance::getInputMDLType(const std::string& identifier) const
{
    const MDLGraphNodeControllerConstant* constant = findInstancedConstantNode(identifier);
    return constant ? constant->getOutputMDLType(0).type : nullptr;
}

std::shared_ptr<Ptv::IRay::Parameter>
MDLGraphNodeControllerMDLGraphInstance::getDefinitionParameter(const std::string& identifier) const
{
    // One constant may feed several parameters; the first one reached downstream speaks for all,
    // and it may be null.
    const auto parameters = getDefinitionParameters(identifier);
    return parameters.empty() ? nullptr : parameters.front();
}

// Brings arguments still at their default up to the current values of the instanced graph's
// constants, since those may have changed after the argument was written.
void MDLGraphNodeControllerMDLGraphInstance::prepareForEditing()
{
    if (!findInstancedGraphController())
        return;
    // The writes to make, found first: nothing is recorded when the
    // arguments already hold the constants' values.
    struct Write
    {
        std::shared_ptr<MDLParameterController> parameter;
        Ptv::IRay::Data::SPtr value;
        MDLGraphNodeControllerConstant* constant;
    };
    std::vector<Write> writes;
    for (const auto& parameter : getParametersController()->getParameters()) {
        // An argument with a value of its own is left alone, as is a parameter without an operand
        // to write to.
        if (!parameter->getOperand() || !parameter->getIsDefaultValue())
            continue;
        MDLGraphNodeControllerConstant* constant = findInstancedConstantNode(parameter->getName());
        const auto source = constant ? constant->getParameterController() : nullptr;
        const Ptv::IRay::Data::SPtr value = source ? source->getValue() : nullptr;
        const Ptv::IRay::Data::SPtr current = parameter->getValue();
        // Values are compared by their text. With a constant of 0.5, a default argument of 0.2 is
        // written and one of 0.5 is not; a missing current value counts as different, while a
        // constant without a value causes no write.
        if (value && (!current || current->toString() != value->toString()))
            writes.push_back({parameter, value, constant});
    }
    // Leaves before the command group is opened, so no empty group arises.
    if (writes.empty())
        return;
    const Ptv::Core::CommandGroupBlock group(graphInstanceText("Synchronize MDL Graph instance input's default values"));
    for (const Write& write : writes)
        write.parameter->setValue(write.value, true, write.constant);
}

} // namespace Zel::MDLDataControl
