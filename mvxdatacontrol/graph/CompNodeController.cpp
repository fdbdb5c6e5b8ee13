/*
 * Keeps one compositing node's controller in step with its `CompNode` data. Bridges set up in the
 * constructor turn data messages into connector updates and invalidation passes; each pass ends in
 * `onInvalidated`, which drops cached renders and inherited parameters. Input values mirror the
 * data as a block of connectors at the end of the input list, counted by `m_valueBlock`, and the
 * code that inserts, removes or moves connectors relies on that position. The virtual hooks with
 * neutral answers are refined by node kinds, and the link typing at the end is built on them.
 * Announcing a connector or a pass can destroy the controller, so members are touched afterwards
 * only under a `LifeGuard`.
 */
#include "mvxdatacontrol/graph/CompNodeController.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QScopeGuard>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompNodeGeneratorProvider.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"
#include "mvxdatacontrol/graph/IGlobalInheritedParamsCache.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InputValueListController.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SettingsComponent.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/NodeResourceReferences.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParameterModifier.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;

// Handlers are tied to the bridges before any bridge listens to the data, so no message meets a
// bridge without a handler. A null node stops halfway: options, input values and parameters then
// stay null, which is why the accessors test these pointers.
CompNodeController::CompNodeController(const CompNodeBox& node, GraphController* graphController)
    : BaseNodeController(graphController, NodeBox(node))
    , m_inheritedParamsCache(Ptv::Core::ComponentsTable::getComponent<IGlobalInheritedParamsCache>())
{
    CompNode* data = node.get();
    m_uidBridge.connect(this, &CompNodeController::onUidChanged);
    // Output and connection messages are ignored once the node is no longer alive, since their
    // handlers read the node data and start passes through the graph.
    m_outputsBridge.connect([this](const Ptv::Data::DataMessage& message) {
        if (isNodeAlive())
            onOutputsChanged(message);
    });
    m_connectionsBridge.connect([this](const Ptv::Data::DataMessage&) {
        if (isNodeAlive())
            invalidateWithKind(3);
    });
    m_optionsBridge.connect([this](const Ptv::Data::DataMessage&) { invalidate(); });
    m_parametersBridge.connect(this, &CompNodeController::onParametersMessage);
    m_outputTypeBridge.connect(this, &CompNodeController::onOutputTypeMessage);
    if (!data)
        return;
    data->uid.addListener(m_uidBridge);
    data->compOutputs.addListener(m_outputsBridge);
    data->connections.addListener(m_connectionsBridge);
    data->options.addListener(m_optionsBridge);
    m_options = std::make_unique<OptionsController>(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>(&data->options));
    m_options->optionChanged.setRelay<&CompNodeController::onOptionChanged>(this);

    // Input values: one connector each, after the description inputs.
    m_inputValues = std::make_unique<InputValueListController>(
        Ptv::Data::DataPointerBox<InputValueListController::InputValueList>(&data->inputValues));
    // The position -1 appends, and `insertValueConnector` counts each connector into
    // `m_valueBlock`. With two input values the block is 2 when the loop ends.
    for (std::uint64_t i = 0; i < m_inputValues->getInputValueCount(); ++i)
        insertValueConnector(makeValueConnector(m_inputValues->getMirroredIdentifier(i)), -1);
    // The relays are set after the loop has built the initial connectors, so each value present at
    // construction gets one connector, and later changes arrive through the handlers.
    m_inputValues->inputValueInserted.setRelay<&CompNodeController::onInputValueInserted>(this);
    m_inputValues->inputValueRemoved.setRelay<&CompNodeController::onInputValueRemoved>(this);
    m_inputValues->inputValueMoved.setRelay<&CompNodeController::onInputValueMoved>(this);
    m_inputValues->inputValuesChanged.setRelay<&CompNodeController::syncInputValueIdentifiers>(this);
    if (Ptv::Data::BaseObject* parameters = implementationParameters())
        parameters->addListener(m_parametersBridge);
    // Node kinds with parameter descriptions fill it in their constructors.
    m_parameters = std::make_unique<ParametersController>(
        ParametersController::ParameterListBox(
            dynamic_cast<Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>*>(implementationParameters())),
        ParametersController::Sets(), false);

    // Only a node kind with a resource-path parameter can read a resource.
    if (!getResourcePathParameter(*data).empty()) {
        // The tile can change which file a path resolves to, so the graph's signal has to reach
        // the watch as well. A node outside a compositing graph has no tile to follow.
        if (CompGraphController* graph = getCompGraphController())
            m_uvTileConnection = graph->uvTileChanged.connect([this] { onUvTileChanged(); });
        updateResourceWatch();
    }
}

// Null when the node was built without data or after `releaseParameterControllers`, so callers
// have to test the result.
ParameterController* CompNodeController::getParameterController(const std::string& identifier) const
{
    return m_parameters ? m_parameters->getParameterController(identifier) : nullptr;
}

CompNodeController::~CompNodeController()
{
    // Qt would cut these connections only in the QObject destructor, when this class's members are
    // already gone. Cutting them here keeps a resource signal from running `invalidate` on a
    // half-destroyed node.
    stopResourceWatch();
}

void CompNodeController::onInputValueInserted(std::uint64_t at)
{
    // `m_valueBlock` does not count the new value yet, so this is the first position of the old
    // block. With 5 connectors and a block of 2, start is 3, and a value inserted at 1 goes to
    // position 4.
    const int start = int(getInputConnectorControllers().size()) - inputValueCount();
    insertValueConnector(makeValueConnector(m_inputValues->getMirroredIdentifier(at)), start + int(at));
}

void CompNodeController::onInputValueRemoved(std::uint64_t at)
{
    // The connector to remove is still in both the list and the block here, so the two counts
    // agree. With 5 connectors and a block of 2, value 0 is connector 3.
    const int start = int(getInputConnectorControllers().size()) - inputValueCount();
    const int index = start + int(at);
    if (index < 0 || index >= int(getInputConnectorControllers().size()))
        return;
    InputConnectorController* connector = getInputConnectorControllers().at(index);
    // A slot of the announcements may end this node.
    const Ptv::Core::LifeGuard alive(this);
    // On refusal the connector stays in the list, so it is neither deleted nor taken out of the
    // block count.
    if (!removeInputConnectorController(connector))
        return;
    // Once out of the list the connector belongs to this function, so it is deleted even if a slot
    // has ended the node. Only the counter needs the node to be alive.
    delete connector;
    if (alive)
        --m_valueBlock;
}

// Both positions count within the value block and are shifted by its start. With 5 connectors and
// a block of 2, moving value 0 to 1 moves connector 3 to 4. The block size does not change.
void CompNodeController::onInputValueMoved(std::uint64_t from, std::uint64_t to)
{
    const int start = int(getInputConnectorControllers().size()) - inputValueCount();
    const int index = start + int(from);
    if (index < 0 || index >= int(getInputConnectorControllers().size()))
        return;
    moveInputConnectorController(getInputConnectorControllers().at(index), start + int(to));
}

void CompNodeController::onInputConnectorInserted(Index index)
{
    // Description inputs stay ahead of the input-value block.
    const auto& inputs = getInputConnectorControllers();
    // Value connectors are placed by `insertValueConnector` itself. Without the flag, this
    // correction would move them out in front of their own block.
    if (m_insertingValue || index >= std::uint64_t(inputs.size()))
        return;
    const int block = inputValueCount();
    // The list already holds the new connector, hence the -1. With 3 description inputs, 2 values
    // and a new input appended at index 5, the size is 6 and start is 3, so it moves from 5 to 3.
    // One inserted at 3 or before stays where it is.
    const int start = int(inputs.size()) - 1 - block;
    if (block > 0 && int(index) > start)
        moveInputConnectorController(inputs.at(qsizetype(index)), start);
}

// Ends the parameter controllers ahead of the node itself; pointers handed out earlier by
// `getParameterController` must not be used after this.
void CompNodeController::releaseParameterControllers()
{
    m_parameters.reset();
}

// Counts the connectors in the block, not the values in the data. The two differ while a change is
// being handled: a value just inserted is already in the data list but has no connector yet.
int CompNodeController::inputValueCount() const
{
    return m_valueBlock;
}

// The caller hands over a new connector that is not in the list yet. `position` counts over all
// input connectors, not within the block.
void CompNodeController::insertValueConnector(InputConnectorController* connector, int position)
{
    // In the block before it is announced: a slot may close the graph.
    ++m_valueBlock;
    // Declared before the scope guard, so it is destroyed after it and can still tell the guard
    // whether the node exists. Resetting the flag on a destroyed node would write to freed memory.
    const Ptv::Core::LifeGuard alive(this);
    m_insertingValue = true;
    const auto done = qScopeGuard([this, &alive] {
        if (alive)
            m_insertingValue = false;
    });
    insertInputConnectorController(connector, position);
}

void CompNodeController::watchOutputType()
{
    // Listens to the first output alone, and does nothing while the node has no output. The
    // compositing type must therefore exist in the data before this is called.
    CompNode* data = getCompNodeData();
    if (data && !data->compOutputs.empty())
        static_cast<CompOutput*>(data->compOutputs.front())->compType.addListener(m_outputTypeBridge);
}

// The parameter list of a filter, an instance or an input bridge; null for other implementations
// or none. Callers cast the result with `dynamic_cast`, which turns null into null, so one test
// covers both a missing list and a foreign type.
Ptv::Data::BaseObject* CompNodeController::implementationParameters() const
{
    CompNode* data = getCompNodeData();
    if (!data)
        return nullptr;
    Ptv::Data::BaseObject* implementation = data->compImplementation.child();
    if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation))
        return &filter->parameters;
    if (auto* instance = dynamic_cast<Ptv::MVXData::Content::CompInstance*>(implementation))
        return &instance->parameters;
    if (auto* input = dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation))
        return &input->parameters;
    return nullptr;
}

CompNodeController::CompNodeBox CompNodeController::getCompNode() const
{
    return CompNodeBox(getCompNodeData());
}

CompNode* CompNodeController::getCompNodeData() const
{
    // The static cast holds because the constructor takes nothing but a `CompNodeBox`, so the base
    // class was given a `CompNode` or null.
    return static_cast<CompNode*>(getNodeData());
}

CompGraphController* CompNodeController::getCompGraphController() const
{
    // Null both without a graph and for a graph of another kind, so each caller has to test it.
    return dynamic_cast<CompGraphController*>(getGraphController());
}

void CompNodeController::invalidateWithKind(int kind)
{
    InvalidationContext context;
    // The node is marked with the pass's id before the pass runs, so code that compares ids during
    // the pass already sees this node as reached.
    setLastInvalidationId(context);
    invalidateInPass(context, kind);
}

// Chooses between a whole pass and a narrow one. A message that is purely insertions or purely
// removals in this node's own output list takes the narrow way; anything else goes through
// `invalidateWithKind`.
void CompNodeController::onOutputsChanged(const Ptv::Data::DataMessage& message)
{
    // Outputs only removed, or only added, leave what the others give as it
    // was: the node itself is invalidated, and downstream only what read the
    // removed outputs (a node of thousands of outputs loses or gains them
    // one edit each).
    std::vector<OutputConnectorController*> removed;
    const auto* outputs = getCompNodeData() ? &getCompNodeData()->compOutputs : nullptr;
    const bool added = message.kind == Ptv::Data::MessageKind::ChildrenInserted;
    // Despite its name, this flag also stands for pure additions: it means the narrow pass is
    // still possible. An empty item list rules it out, as nothing then tells which outputs
    // changed.
    bool removals = outputs && message.object.get() == outputs
                    && (message.kind == Ptv::Data::MessageKind::ChildrenRemoved || added) && !message.items.empty();
    // One item that is moved, of another type, from another list or not a `CompOutput` clears the
    // flag, ends the loop and leads to the whole pass. Connectors collected up to then are simply
    // not used.
    for (const Ptv::Data::ModificationItem* item : message.items) {
        if (!removals)
            break;
        const auto* output = item
                                     && item->type == (added ? Ptv::Data::ModificationItem::Inserted
                                                             : Ptv::Data::ModificationItem::Removed)
                                     && !item->moved && item->object == outputs
                                 ? dynamic_cast<const Ptv::MVXData::Content::CompOutput*>(item->child)
                                 : nullptr;
        removals = output != nullptr;
        if (!output || added)
            continue;
        // Connectors are found by uid, and an output without one is skipped. If outputs 4 and 9
        // are removed and only 9 has a connector, only that one is notified downstream.
        const int index = getOutputConnectorIndexByUid(output->uid.value());
        if (index >= 0)
            removed.push_back(getOutputConnectorControllers().at(index));
    }
    if (!removals) {
        invalidateWithKind(3);
        return;
    }
    InvalidationContext context;
    setLastInvalidationId(context);
    // Guards the steps below, because `onInvalidated` may end the node. Both the restoring of the
    // pass pointer and the downstream notification ask it first.
    const Ptv::Core::LifeGuard alive(this);
    {
        // Named for this pass object only, and the node is not marked as
        // reached by it: every pass of a modification shares its id, and one
        // reaching the node meanwhile (a slot editing the data) or later in
        // the modification (a listener changing another output) is a whole
        // one, which this part of a pass must not keep out.
        const InvalidationContext* outer = std::exchange(m_outputsRemovalPass, &context);
        const auto restore = qScopeGuard([this, alive = &alive, outer] {
            if (*alive)
                m_outputsRemovalPass = outer;
        });
        if (isNodeAlive() && !isReachedInPass(context))
            onInvalidated(context);
    }
    // Added outputs leave `removed` empty, so an insertion stops at the node itself and nothing
    // downstream is told.
    if (alive && !removed.empty())
        notifyInvalidation(context, 3, &removed);
}

bool CompNodeController::isOutputsRemovalPass(const InvalidationContext& context) const
{
    // Compared by address, not by id: another pass in the same modification has an equal id but is
    // a different object, and must not be taken for the narrow one.
    return m_outputsRemovalPass == &context;
}

void CompNodeController::onUidChanged(const Ptv::Data::DataMessage&)
{
    // The graph's index by uid is renewed before the invalidation, so that code run by the pass
    // can already find this controller under its new uid.
    if (GraphController* graph = getGraphController())
        graph->reindexNodeController(this);
    invalidate();
}

void CompNodeController::onOutputTypeMessage(const Ptv::Data::DataMessage& message)
{
    // The type is passed on within the modification that changed it, using the message's own
    // context; the node kind's own reaction follows after that.
    propagateOutputType(message.context);
    outputTypeChanged();
}

// Invalidates with kind 2, or with kind 3 as soon as one modified or inserted parameter is
// described as `INHERITABLE`. Other nodes may take over such a value, so the change matters beyond
// this node.
void CompNodeController::onParametersMessage(const Ptv::Data::DataMessage& message)
{
    if (!isNodeAlive())
        return;
    // The watch follows the resource path even when the node was already
    // invalidated in this pass.
    updateResourceWatch();
    InvalidationContext context;
    if (isInvalidatedIn(context))
        return;
    int kind = 2;
    auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(implementationParameters());
    if (list) {
        // Index into the list as it is now, after the change. Removed and moved-away runs have no
        // place in it and do not advance it. Two kept children, one removed and one modified give
        // 0, 2, 2, so the modified one is read at index 2.
        std::size_t position = 0;
        for (const Ptv::Data::ChildChangeList::Run& run : message.changes) {
            const bool present = run.type != Ptv::Data::ChildChangeList::Removed &&
                                 run.type != Ptv::Data::ChildChangeList::MovedAway;
            if (run.type == Ptv::Data::ChildChangeList::Modified || run.type == Ptv::Data::ChildChangeList::Inserted) {
                for (int k = 0; k < run.length; ++k) {
                    // A child that is no parameter, or a parameter the node kind does not
                    // describe, has no flags to read and leaves the kind as it is.
                    auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(list->at(position + std::size_t(k)));
                    const Ptv::MVXData::Desc::Parameter* description =
                        parameter ? getParameterDesc(parameter->name.value()) : nullptr;
                    if (description && (description->flags & Ptv::MVXData::Desc::INHERITABLE))
                        kind = 3;
                }
            }
            if (present)
                position += std::size_t(run.length);
        }
    }
    setLastInvalidationId(context);
    invalidateInPass(context, kind);
}

void CompNodeController::syncInputValueIdentifiers()
{
    if (!m_inputValues)
        return;
    // The smaller of the two counts is used because data and connectors can be out of step in the
    // middle of a change; neither list is then read past its end.
    const int count = std::min(int(m_inputValues->getInputValueCount()), m_valueBlock);
    const int start = int(getInputConnectorControllers().size()) - m_valueBlock;
    for (int j = 0; j < count && start >= 0; ++j) {
        const std::string& identifier = m_inputValues->getMirroredIdentifier(std::uint64_t(j));
        InputConnectorController* connector = getInputConnectorControllers().at(start + j);
        // Identifier and label are set together, and only when the name differs, so an unchanged
        // connector is not touched. With 5 connectors and a block of 2, values 0 and 1 are
        // compared with connectors 3 and 4.
        if (connector->getIdentifier() != identifier) {
            connector->setIdentifier(identifier);
            connector->setLabel(QString::fromStdString(identifier));
        }
    }
}

InputConnectorController* CompNodeController::makeValueConnector(const std::string& identifier)
{
    // The caller gets a connector that is in no list yet and must pass it to
    // `insertValueConnector`; `onInputValueRemoved` deletes it later.
    auto* connector = new InputConnectorController(this, identifier);
    connector->setLabel(QString::fromStdString(identifier));
    return connector;
}

// Answers for input values. An unknown identifier or a value detached from the document gives an
// empty record, not an error.
ConnectorTypeRecord CompNodeController::getInputType(const std::string& identifier) const
{
    if (!m_inputValues)
        return {};
    const InputValueListController::InputValueBox value = m_inputValues->findInputValueByIdentifier(identifier);
    if (!value || !value->isAttachedToRoot())
        return {};
    return ConnectorTypeRecord::fromFlags(std::int32_t(m_inputValues->getInputValueType(value)));
}

bool CompNodeController::isPassthrough() const
{
    // False for every node kind that leaves `getFilterDesc` at its empty default.
    const auto filter = getFilterDesc();
    return filter && filter->kind == Ptv::MVXData::Desc::FILTER_PASSTHROUGH;
}

// A node kind that keeps this answer stores no connection info in `updateInputConnectionInfo`, and
// its `getPrimaryInputType` gives 0.
bool CompNodeController::hasVariableType(const std::string&) const
{
    return false;
}

// While this stays false, `getPrimaryInputConnector` finds nothing, and `dependsOnParentContext`
// treats a filter or instance parameter relative to the input as one relative to the parent.
bool CompNodeController::isPrimaryInputConnector(const std::string&) const
{
    return false;
}

bool CompNodeController::isMixedTypeInput(const std::string&) const
{
    return false;
}

std::shared_ptr<Ptv::MVXData::Desc::Filter> CompNodeController::getFilterDesc() const
{
    return {};
}

// With no description, `getParameterValue` has no default to fall back on, and
// `onParametersMessage` stays at kind 2.
const Ptv::MVXData::Desc::Parameter* CompNodeController::getParameterDesc(const std::string&) const
{
    return nullptr;
}

bool CompNodeController::acceptsConnectionFrom(NodeController*, OutputConnectorController*, const std::string&) const
{
    // Leaves the decision in `canConnect` to the general checks of the base class.
    return true;
}

namespace {

/// Stores the value of `constant` in `result` when it is a `Kind`.
template <class Kind>
bool compNodeTakeConstant(const Ptv::Data::BaseObject* constant, boost::any& result)
{
    // `result` is written only on a match; a null constant matches no kind.
    auto* value = dynamic_cast<const Kind*>(constant);
    if (value)
        result = value->value();
    return value != nullptr;
}

/// The value of the first of `Kinds` that `constant` is, empty when none.
template <class... Kinds>
boost::any compNodeFirstConstant(const Ptv::Data::BaseObject* constant)
{
    // The fold over `||` stops at the first kind that matches, so later kinds are not tried. If
    // none matches, the value stays empty.
    boost::any result;
    (compNodeTakeConstant<Kinds>(constant, result) || ...);
    return result;
}

/// The value of a stored constant as a typed value.
boost::any compNodeConstantValue(const Ptv::Data::BaseObject* constant)
{
    using namespace Ptv::MVXData::Content;
    // A plain float is returned as a one-component vector: 0.5 comes back as a `Vec<float, 1>`
    // holding 0.5. A `boost::any_cast` to `float` would fail on it.
    if (auto* value = dynamic_cast<const ConstantValueFloat*>(constant))
        return Ptv::Data::Vec<float, 1>(value->value());
    return compNodeFirstConstant<ConstantValueBool, ConstantValueInt32, ConstantValueFloat1, ConstantValueFloat2,
                                 ConstantValueFloat3, ConstantValueFloat4, ConstantValueInt1, ConstantValueInt2,
                                 ConstantValueInt3, ConstantValueInt4, ConstantValueString>(constant);
}

} // namespace

// A stored parameter wins over the description's default, and the first one of that name counts.
// If a function drives it, no constant kind matches and the result is empty; the default is not
// used in its place.
boost::any CompNodeController::getParameterValue(const std::string& identifier) const
{
    if (auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(implementationParameters())) {
        for (Ptv::Data::BaseObject* child : *list) {
            auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(child);
            if (parameter && parameter->name.value() == identifier)
                return compNodeConstantValue(parameter->paramValue.child());
        }
    }
    const Ptv::MVXData::Desc::Parameter* description = getParameterDesc(identifier);
    return description ? description->defaultValue : boost::any();
}

bool CompNodeController::parameterFunctionsContain(const std::string& name) const
{
    // The memo lives for this one question. A caller asking many nodes should hold one memo and
    // use the other overload, so that results are shared.
    VariableMemo memo;
    return parameterFunctionsContain(name, memo);
}

// Visits the function graphs of the parameters until `visit` returns true, and refreshes the stamp
// and flag the other queries rely on. It is const, so it changes only cached state.
bool CompNodeController::scanParameterFunctions(
    const std::function<bool(Ptv::MVXData::Content::FuncGraph&)>& visit) const
{
    auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(implementationParameters());
    // Stamp and flag are set before the list is tested, so a node without parameters also gets a
    // current answer: no functions.
    m_parameterFunctionsStamp.take();
    m_hasParameterFunctions = false;
    if (!list)
        return false;
    for (Ptv::Data::BaseObject* child : *list) {
        auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(child);
        auto* function = parameter ? parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>() : nullptr;
        if (!function)
            continue;
        // Set before the visit, so the flag is right even when the visitor ends the scan at this
        // function.
        m_hasParameterFunctions = true;
        if (visit(*function))
            return true;
    }
    return false;
}

bool CompNodeController::parameterFunctionsContain(const std::string& name, VariableMemo& memo) const
{
    return parameterFunctionsContainAny(VariableNames(name), memo);
}

bool CompNodeController::parameterFunctionsContainAny(const VariableNames& names, VariableMemo& memo) const
{
    // Most nodes have no function-driven parameter: while nothing changed,
    // they answer without reading their parameters again.
    if (m_parameterFunctionsStamp.isCurrent() && !m_hasParameterFunctions)
        return false;
    // A function without a controller counts as not using the names. The scan ends at the first
    // function that uses one of them.
    return scanParameterFunctions([&names, &memo](Ptv::MVXData::Content::FuncGraph& function) {
        FuncGraphController* graph = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(&function));
        return graph && graph->usesAnyVariable(names, memo);
    });
}

bool CompNodeController::hasParameterFunctions() const
{
    // The visitor accepts the first function it is given, as one is enough to settle the flag.
    // With three driven parameters, one is visited.
    if (!m_parameterFunctionsStamp.isCurrent())
        scanParameterFunctions([](Ptv::MVXData::Content::FuncGraph&) { return true; });
    return m_hasParameterFunctions;
}

bool CompNodeController::usesResourcePathVariables() const
{
    const ResourceListener* listener = getResourceListener();
    return listener && listener->hasPathVariables();
}

CompNodeController::ResourceBox CompNodeController::getReferencedResource() const
{
    CompNode* data = getCompNodeData();
    // The resource is looked up starting from the topmost ancestor, so a detached node, which has
    // no document above it, refers to nothing.
    if (!data || !data->isAttachedToRoot())
        return {};
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> node(data);
    return getResourceBox(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(data->topmostAncestor()), node);
}

ResourceListener* CompNodeController::getResourceListener() const
{
    return ResourceListener::getOrCreate(getReferencedResource());
}

// Returns true when the watch has just moved to another resource or when the watched one has
// variables in its path, meaning a tile change may matter to this node. Without a resource, or
// with the same one and a plain path, it returns false.
bool CompNodeController::updateResourceWatch()
{
    const ResourceBox resource = getReferencedResource();
    if (!resource)
        return false;
    // The connections for this resource are already in place and are kept. Connecting again on
    // each parameter message would invalidate the node several times for one change.
    if (resource.get() == m_watchedResource.get()) {
        const ResourceListener* listener = ResourceListener::getOrCreate(resource);
        return listener && listener->hasPathVariables();
    }
    // The old resource's connections go first, otherwise the node would go on reacting to a
    // resource it no longer reads.
    stopResourceWatch();
    m_watchedResource = resource;
    ResourceListener* listener = ResourceListener::getOrCreate(resource);
    if (!listener)
        return true;
    const auto invalidateNode = [this] { invalidate(); };
    const ImageListener::ObjectBox object(resource.get());
    // A bitmap is followed through its image listener, any other resource through its content
    // signal. The connection made below for cooking attributes applies to both.
    if (ImageListener::isBitmap(object)) {
        if (ImageListener* images = ImageListener::getOrCreate(object))
            m_resourceConnections.push_back(
                QObject::connect(images, &ImageListener::imageChanged, this, invalidateNode));
    } else {
        m_resourceConnections.push_back(
            QObject::connect(listener, &ResourceListener::contentChanged, this, invalidateNode));
    }
    m_resourceConnections.push_back(
        QObject::connect(listener, &ResourceListener::cookingAttributeChanged, this, invalidateNode));
    return true;
}

void CompNodeController::stopResourceWatch()
{
    // The handles are kept because the senders are listeners shared through `getOrCreate`: only
    // this node's own connections may be cut, not everything attached to them.
    for (const QMetaObject::Connection& connection : m_resourceConnections)
        QObject::disconnect(connection);
    m_resourceConnections.clear();
}

void CompNodeController::onUvTileChanged()
{
    // False means that the tile makes no difference here, so a tile change does not invalidate
    // nodes that read a plain file.
    if (!updateResourceWatch())
        return;
    // The graph's own pass for the new tile reaches the nodes that read a
    // tiled file first; a node it reached is not invalidated twice.
    const auto [running, inModification] = Ptv::Data::ModificationContext::currentModificationId();
    // Ids grow with time, so one at or above the running modification's was given during it. With
    // modification 12 running, a last id of 12 returns here, while 11 goes on to invalidate.
    // Outside a modification there is nothing to compare with.
    if (inModification && getLastInvalidationId() >= running)
        return;
    invalidate();
}

// A node built without data has no options and gives back the caller's default; `setOption` does
// nothing on it.
QVariant CompNodeController::getOption(const QString& name, const QVariant& defaultValue) const
{
    return m_options ? m_options->getOption(name, defaultValue) : defaultValue;
}

void CompNodeController::setOption(const QString& name, const QVariant& value)
{
    if (m_options)
        m_options->setOption(name, value);
}

CompOutput* CompNodeController::getCompOutput(std::uint32_t uid) const
{
    CompNode* data = getCompNodeData();
    if (!data || data->compOutputs.empty())
        return nullptr;
    // Uid 0 asks for the first output, and a single output answers to any uid: a node whose one
    // output has uid 7 returns it for 9 too. With outputs 7 and 8, asking for 9 gives null.
    if (uid == 0 || data->compOutputs.size() == 1)
        return static_cast<CompOutput*>(data->compOutputs.front());
    for (Ptv::Data::BaseObject* child : data->compOutputs) {
        auto* output = static_cast<CompOutput*>(child);
        if (output->uid.value() == uid)
            return output;
    }
    return nullptr;
}

// The first input the node kind names as primary, in connector order; null when it names none.
InputConnectorController* CompNodeController::getPrimaryInputConnector() const
{
    for (InputConnectorController* input : getInputConnectorControllers()) {
        if (isPrimaryInputConnector(input->getIdentifier()))
            return input;
    }
    return nullptr;
}

QString CompNodeController::getFilterLabel() const
{
    const auto filter = getFilterDesc();
    if (!filter || filter->label.empty())
        return {};
    // The description's label serves as the source text, so it is returned unchanged when no
    // translation is installed. Translating at each call makes the result follow the current
    // language.
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", filter->label.c_str());
}

NodeController* CompNodeController::findController(const Ptv::Data::DataPointerBox<CompNode>& node)
{
    CompNode* data = node.get();
    if (!data || !data->isAttachedToRoot())
        return nullptr;
    // A node sits in a list that sits in the graph, hence two steps up. The outer cast turns a
    // parent of any other kind into null.
    auto* graph = data->parent() ? dynamic_cast<Ptv::MVXData::Content::Graph*>(data->parent()->parent()) : nullptr;
    CompGraphController* controller =
        graph ? CompGraphController::fromGraphBox(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>(graph))
              : nullptr;
    if (!controller)
        return nullptr;
    NodeController* found = controller->findNodeController(data->uid.value());
    // The uid is only a quick way in. The hit counts only if it controls this very data object, as
    // the index may lag behind or a uid may occur twice.
    if (found && found->getNodeData() == data)
        return found;
    // Slower search by data object, for nodes that the uid did not lead to.
    for (NodeController* candidate : controller->getNodeControllers()) {
        if (candidate->getNodeData() == data)
            return candidate;
    }
    return nullptr;
}

// This class's part of a pass: cached results for the node are dropped first, then the base class
// handles the pass, so whatever it triggers does not find the old results here.
void CompNodeController::onInvalidated(const InvalidationContext& context)
{
    if (isNodeAlive()) {
        const GraphRenderCacheListener::ObjectBox node(getNodeData());
        // `find` creates nothing: a node without a cache listener has no renders to drop. The
        // filter passed below limits the loss to the instances this pass concerns.
        if (GraphRenderCacheListener* cache = GraphRenderCacheListener::find(node)) {
            cache->invalidate([&context](const GraphInstanceContext& target) {
                return context.concerns(target.object, target.instancePath);
            });
        }
        // The cache component is held weakly and may already be gone, for instance at shutdown.
        // The strong reference keeps it in existence for the duration of the call.
        if (const QSharedPointer<IGlobalInheritedParamsCache> inherited = m_inheritedParamsCache.toStrongRef())
            inherited->invalidate(getCompNode(), context);
    }
    BaseNodeController::onInvalidated(context);
}

// The parameter's own setting if it has one, else the default that `ParameterModifier` derives
// from the description and `relativeToInput`.
InheritanceMethod CompNodeController::getCommonParameterInheritance(const Ptv::MVXData::Desc::Parameter& description,
                                                                    bool relativeToInput) const
{
    const auto* list = dynamic_cast<const Ptv::Data::ContainerListBase*>(implementationParameters());
    if (list && list->isAttachedToRoot()) {
        for (const Ptv::Data::BaseObject* child : *list) {
            const auto* parameter = dynamic_cast<const Ptv::MVXData::Content::Parameter*>(child);
            if (!parameter || parameter->name.value() != description.identifier)
                continue;
            // A stored `relativeTo` equal to its default counts as not set, and the method is then
            // derived below. Only a differing value overrides it.
            if (parameter->relativeTo.value() != parameter->relativeTo.defaultValue())
                return static_cast<InheritanceMethod>(parameter->relativeTo.value());
            break;
        }
    }
    return ParameterModifier::getDefaultInheritanceMethod(description, relativeToInput);
}

// Tells whether a change in the parent's context can alter this node's result. An output bridge
// always depends on it; filters, instances and input bridges do if at least one visible common
// parameter is taken from the parent; other kinds do not.
bool CompNodeController::dependsOnParentContext() const
{
    if (!isNodeAlive())
        return false;
    const Ptv::Data::BaseObject* implementation = getCompNodeData()->compImplementation.child();
    if (dynamic_cast<const Ptv::MVXData::Content::CompOutputBridge*>(implementation))
        return true;
    const bool filterOrInstance = dynamic_cast<const Ptv::MVXData::Content::CompFilter*>(implementation)
                                  || dynamic_cast<const Ptv::MVXData::Content::CompInstance*>(implementation);
    if (!filterOrInstance && !dynamic_cast<const Ptv::MVXData::Content::CompInputBridge*>(implementation))
        return false;
    // A node with a primary input takes what it inherits from that input by
    // default, the others from their parent.
    bool relativeToInput = false;
    if (filterOrInstance) {
        if (const auto filter = getFilterDesc()) {
            // One parameter set with a main input is enough to make the input the default source.
            // An input bridge skips this test and keeps the parent.
            relativeToInput = std::any_of(filter->parametersSets.cbegin(), filter->parametersSets.cend(),
                                          [](const auto& set) { return set && set->mainInput; });
        }
    }
    const DataDescAccessor* library = DataDescAccessor::instance();
    const auto common = library ? library->getCommonParameters() : nullptr;
    if (!common)
        return false;
    for (const Ptv::MVXData::Desc::Parameter* description : common->parameters) {
        if (!description || (description->flags & Ptv::MVXData::Desc::HIDDEN))
            continue;
        const InheritanceMethod method = getCommonParameterInheritance(*description, relativeToInput);
        if (method == InheritanceRelativeToParent)
            return true;
        // A parameter relative to the input needs a primary connector to inherit from. A filter or
        // instance without one is counted as depending on the parent.
        if (method == InheritanceRelativeToInput && filterOrInstance && !getPrimaryInputConnector())
            return true;
    }
    return false;
}

// ---- Link typing -------------------------------------------------------------

bool CompNodeController::canConnect(NodeController* target, const std::string& inputIdentifier,
                                    std::uint32_t outputUid) const
{
    // The general rules come first; the target's own hook is asked only about a link they allow.
    if (!NodeController::canConnect(target, inputIdentifier, outputUid))
        return false;
    // An output uid without a connector leaves nothing to ask the target about, so the base
    // class's answer stands.
    OutputConnectorController* output = getOutputConnectorControllerByUid(outputUid);
    if (!output)
        return true;
    auto* compTarget = dynamic_cast<CompNodeController*>(target);
    return !compTarget ||
           compTarget->acceptsConnectionFrom(const_cast<CompNodeController*>(this), output, inputIdentifier);
}

bool CompNodeController::isLinked(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                  NodeController* target) const
{
    InputConnectorController* input = target ? target->getInputConnectorController(inputIdentifier) : nullptr;
    if (!input)
        return false;
    // Goes from the input back to its sources: the link counts only if both the source node and
    // the output identifier match.
    for (ConnectorController* linked : findConnectedControllers(input)) {
        if (static_cast<NodeController*>(linked->getNodeController()) == this &&
            linked->getIdentifier() == outputIdentifier)
            return true;
    }
    return false;
}

bool CompNodeController::isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                          NodeController* target) const
{
    // The cases are ordered from general to special, and the first that applies decides: output
    // nodes and passthrough nodes accept any type, then value types, then inputs of variable type,
    // then plain overlap, and last a conversion.
    if (!target)
        return false;
    if (dynamic_cast<CompOutputNodeController*>(target))
        return true;
    auto* compTarget = dynamic_cast<CompNodeController*>(target);
    if (compTarget && compTarget->isPassthrough())
        return true;
    const int a = getResolvedOutputType(outputIdentifier).maskedFlags(~0);
    const int c = target->getResolvedInputType(inputIdentifier).maskedFlags(~0);
    // Value types need a direct overlap, with no conversion offered. Flags 4 against 12 share a
    // bit and pass; 4 against 8 give 0 and fail. An input node giving a value is held to this even
    // if the target takes no values.
    if ((c & ValueTypeMask) || ((a & ValueTypeMask) && dynamic_cast<const CompInputNodeController*>(this)))
        return (a & c) != 0;
    const bool linked = isLinked(outputIdentifier, inputIdentifier, target);
    if ((a & ImageTypeMask) && target->hasVariableType(inputIdentifier)) {
        if (!linked) {
            // The type the target's primary input already has limits a new link. 0 means that
            // nothing fixes it yet, so any image type is accepted.
            const int t = compTarget ? compTarget->getPrimaryInputType(inputIdentifier) : 0;
            return t == 0 || (t & a) != 0;
        }
        // For an existing link the input's own type may stem from that very link, so the output is
        // compared with the node's type instead. Other linked inputs go on to the plain
        // comparison.
        if (target->followsNodeType(inputIdentifier) && dynamic_cast<CompFilterNodeController*>(target))
            return (a & target->getNodeType().maskedFlags(~0)) != 0;
    }
    if (a & c)
        return true;
    // An existing link that shares no type is reported as incompatible; a conversion is considered
    // only for links yet to be made.
    if (linked)
        return false;
    // Unrelated types: acceptable when a conversion node can bridge them.
    return CompNodeGeneratorProvider::canGenerate(CompNodeGeneratorProvider::makeGenerator(
        this, outputIdentifier, target, inputIdentifier, SettingsComponent::find()));
}

// The type flags that the main input imposes on an input described as `FOLLOWS_MAIN_INPUT`. It
// gives 0, meaning no constraint, if the description, the main input or a connection on it is
// absent.
int CompNodeController::getPrimaryInputType(const std::string& identifier) const
{
    const auto filter = getFilterDesc();
    if (!filter)
        return 0;
    const auto main = filter->getMainParametersSet();
    if (!main)
        return 0;
    const Ptv::MVXData::Desc::Parameter* description = main->getParameter(identifier);
    if (!description || !(description->flags & Ptv::MVXData::Desc::FOLLOWS_MAIN_INPUT))
        return 0;
    const Ptv::MVXData::Desc::Parameter* primary = main->mainInput;
    // The main input does not constrain itself, and one of fixed type says nothing about the type
    // chosen for the node.
    if (!primary || primary == description || !hasVariableType(primary->identifier))
        return 0;
    InputConnectorController* connector = getInputConnectorController(primary->identifier);
    if (!connector || findConnectedControllers(connector).isEmpty())
        return 0;
    return connector->getType().typeFlags;
}

// Records what is linked to an input of variable type. Inputs of fixed type are left alone, and so
// are records of value types.
void CompNodeController::updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                                   Ptv::Data::ModificationContext* context)
{
    if (!input)
        return;
    const std::string identifier = input->getIdentifier();
    if (!hasVariableType(identifier))
        return;
    if (record.kind == ConnectorTypeRecord::Flags && (record.typeFlags & ValueTypeMask))
        return;
    ConnectorTypeRecord stored = record;
    const auto filter = getFilterDesc();
    // Without a filter, or with one whose `outputTypes` is 3, an image type arriving at a
    // following input applies to all following inputs. Otherwise only the given input is updated.
    if ((!filter || filter->outputTypes == 3) && followsNodeType(identifier) &&
        record.kind == ConnectorTypeRecord::Flags && (record.typeFlags & ImageTypeMask)) {
        // A connected main input overrules the arriving record. If its flags are 1 and the record
        // says 2, then 1 is stored on every following input and passed to
        // `onConnectedOutputTypeChanged`.
        const int primary = getPrimaryInputType(identifier);
        if (primary != 0)
            stored = ConnectorTypeRecord::fromFlags(primary);
        for (InputConnectorController* other : getInputConnectorControllers()) {
            if (followsNodeType(other->getIdentifier()))
                other->setConnectionInfo(stored);
        }
        onConnectedOutputTypeChanged(stored, context);
    }
    input->setConnectionInfo(stored);
}

// The single route by which the node can be bypassed, from one input to its only output. Several
// outputs or no input give no route, as the choice would not be clear.
std::optional<BaseNodeController::Routes> CompNodeController::getPassThroughRouting() const
{
    const auto& inputs = getInputConnectorControllers();
    const auto& outputs = getOutputConnectorControllers();
    if (inputs.isEmpty() || outputs.size() != 1)
        return std::nullopt;
    // The first input is the fallback; the main input of the main parameter set takes its place if
    // it has a connector.
    InputConnectorController* chosen = inputs.front();
    if (const auto filter = getFilterDesc()) {
        if (const auto main = filter->getMainParametersSet()) {
            if (main->mainInput) {
                if (InputConnectorController* primary = getInputConnectorController(main->mainInput->identifier))
                    chosen = primary;
            }
        }
    }
    // Bypassing must hand on the same type the output had, so a differing input gives no route.
    // Other inputs are not tried.
    if (chosen->getType() != outputs.front()->getType())
        return std::nullopt;
    return Routes{{chosen->getIdentifier(), outputs.front()->getOutputUid()}};
}

} // namespace Ptv::MVXDataControl
