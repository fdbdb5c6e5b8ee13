/*
 * Gives a function node its description, connectors, constant value and types, and keeps them in
 * step with the data. The description comes from the function registry, else from the package
 * function the node's URL names, else from the node's own links. onFunctionInputsChanged merely
 * notes edits of the called function; onFunctionChanged then patches the description in place or
 * rebuilds it together with the connectors. The output type is stored in the node: writing it
 * brings onTypeAttributeChanged, which passes it to the nodes fed, and these write theirs in turn.
 * Announcements may delete the controller, so several steps test a LifeGuard after them.
 */
#include "mvxdatacontrol/graph/FuncNodeController.h"

#include <QCoreApplication>
#include <QSet>

#include <unordered_set>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/graph/ChainedWork.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/FuncDataModifier.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeErrorProviderOutputNodeType.h"
#include "mvxdatacontrol/graph/FunctionController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::FuncData;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Function;
namespace DescType = Ptv::MVXData::Desc::Type;

namespace {

QString functionsText(const std::string& text)
{
    // An empty text stays empty without a lookup. Labels of package functions pass through here as
    // well and come back unchanged when they have no translation.
    return text.empty() ? QString() : QCoreApplication::translate("Ptv::MVXData::Desc::Functions", text.c_str());
}

QString functionsText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Functions", text);
}

const char kGhostFunctionDescription[] = "Represents a function which cannot be located in any of the loaded Packages";

bool isGenericRecord(const ConnectorTypeRecord& record)
{
    // TEMPLATE1 must be the whole value: flags that merely contain it among other types are not
    // generic.
    return record.kind == ConnectorTypeRecord::Flags && record.typeFlags == DescType::TEMPLATE1;
}

/// A concrete type: given by flags, neither none nor the generic type.
bool isConcreteRecord(const ConnectorTypeRecord& record)
{
    return record.kind == ConnectorTypeRecord::Flags && record.typeFlags != 0 &&
           record.typeFlags != DescType::TEMPLATE1;
}

Ptv::MVXData::Desc::Functions* functionRegistry()
{
    // Null while no accessor exists; the callers then work without a registry and describe the
    // node by themselves.
    DataDescAccessor* accessor = DataDescAccessor::instance();
    return accessor ? accessor->getFunctions() : nullptr;
}

} // namespace

// The order matters: the called function is found and watched first, the description is then built
// from it, and the value modifier and the connectors are made from the description.
FuncNodeController::FuncNodeController(const FuncNodeBox& node, FuncGraphController* graphController)
    : BaseNodeController(graphController, NodeBox(node.get()))
    , m_node(node)
{
    // The callbacks are set before the listeners are attached to data further down, so that no
    // message finds a listener without one.
    m_functionInputsListener.connect(this, &FuncNodeController::onFunctionInputsChanged);
    m_functionListener.connect(this, &FuncNodeController::onFunctionChanged);
    m_typeListener.connect(this, &FuncNodeController::onTypeAttributeChanged);
    m_connectionsListener.connect(this, &FuncNodeController::onConnectionsChanged);

    // Subscribes for the function, or for the node's holder if the node is detached, so that
    // something named but not present yet is noticed when it arrives.
    waitForArrivals();
    // The URL names the first item of its name, whatever its kind: a folder
    // or a resource there hides the functions of the name, and its list is
    // heard for one to become the named one.
    Ptv::Data::BaseObject* named = namedObject();
    if (FuncNode* data = m_node.get())
        m_namedWatch.follow(named, data->topmostAncestor(), QString::fromStdString(getInstancedFunctionUrl()));
    if (auto* function = dynamic_cast<Function*>(named)) {
        // Must precede updateFunctionDesc, which allows edits in place only for a description
        // built from the watched function.
        watchFunction(function);
        // The function's controller builds its graph's, whose nodes may
        // instance functions in turn: built once the build under way has
        // returned, so that functions instancing functions are built one
        // after the other.
        const Ptv::Core::LifeGuard alive(this);
        // The work may run after this node is gone or after the function has left the tree, so
        // both are tested when it runs and not when it is handed on.
        ChainedWork::graphControllerBuilds().handOn([this, alive] {
            if (alive && m_watchedFunction && m_watchedFunction->isAttachedToRoot())
                holdFunctionController(FunctionController::fromFunctionBox(m_watchedFunction));
        });
    }
    updateFunctionDesc();
    initFuncDataModifier();
    // Attached after the description exists: onConnectionsChanged rebuilds it for nodes described
    // by their links and relies on the flag that updateFunctionDesc sets.
    if (FuncNode* data = m_node.get()) {
        data->type.addListener(m_typeListener);
        data->connections.addListener(m_connectionsListener);
    }
    updateConnectors();
    // The check of the output type is set up only where an error manager is present to take its
    // results.
    if (Ptv::Core::ComponentsTable::getComponent<Errors::ErrorMgr>())
        m_outputTypeErrors = std::make_unique<Errors::FuncNodeErrorProviderOutputNodeType>(this);
}

FuncNodeController::~FuncNodeController()
{
    // Either kind may hold a subscription, depending on whether the node was last waiting for a
    // holder or for a name, so both are cancelled.
    Behavior::ReferenceArrivals::functions().unsubscribe(this);
    Behavior::ReferenceArrivals::compGraphs().unsubscribe(this);
    m_outputTypeErrors.reset();
    // Disconnected before the function's controller is released, so that a last signal from it
    // cannot reach a half-destroyed node.
    m_functionControllerConnection.disconnect();
    m_functionController.reset();
    m_modifier.reset();
    m_description.reset();
}

FuncNodeController::FuncNodeBox FuncNodeController::getFuncNode() const
{
    return m_node;
}

FuncGraphController* FuncNodeController::getFuncGraphController() const
{
    return dynamic_cast<FuncGraphController*>(getGraphController());
}

// ---- Description ---------------------------------------------------------------------

FuncNodeController::FunctionDesc FuncNodeController::getFunctionDesc(const FuncNode& node)
{
    // An instance has no fixed entry in the registry; the empty result sends updateFunctionDesc on
    // to build one from the called function.
    if (node.function.value() == "instance")
        return {};
    Ptv::MVXData::Desc::Functions* registry = functionRegistry();
    return registry ? FunctionDesc(registry->getFunction(node.function.value())) : FunctionDesc();
}

void FuncNodeController::updateFunctionDesc()
{
    FuncNode* data = m_node.get();
    FunctionDesc description = data ? getFunctionDesc(*data) : FunctionDesc();
    // This plain pointer looks into the object m_description owns, so it is cleared before that
    // object is replaced.
    m_ownDescription = nullptr;
    m_describedByLinks = false;
    if (!description) {
        // Reached by instances and also by a node whose function the registry does not yield. Such
        // a node has no URL and receives the description made from its links.
        description = buildInstanceFunctionDesc();
        const FunctionBox called = getInstancedFunction();
        // True when no attached function stands behind the description. The links are then its
        // source, and onConnectionsChanged has to rebuild it whenever they change.
        m_describedByLinks = description && !(called.get() && called->isAttachedToRoot());
        // Built from a function found: its inputs' edits can be followed.
        const Function* function = m_watchedFunction.get();
        // Edits in place are allowed only if the watched function is the one named and has one
        // entry per input. The cast is valid because in that case buildInstanceFunctionDesc
        // created the object as non-const.
        if (description && function && function->isAttachedToRoot() && getInstancedFunction().get() == function
            && description->inputs.size() == function->paramInputs.size())
            m_ownDescription = const_cast<Ptv::MVXData::Desc::Function*>(description.get());
    }
    m_description = std::move(description);
    // Marks the moment the description was in step. followInputEdits compares this count and gives
    // up if a modification has since been rolled back unheard.
    m_inStepRollbacks = Ptv::Data::ModificationContext::unheardRollbackCount();
}

FuncNodeController::FunctionDesc FuncNodeController::buildInstanceFunctionDesc() const
{
    using Ptv::MVXData::Desc::Function;
    Ptv::MVXData::Desc::Functions* registry = functionRegistry();
    const std::shared_ptr<Function> instance =
        registry ? registry->getFunction("instance") : std::shared_ptr<Function>();
    // The fallback name keeps isInstance true when the registry has no entry for instances.
    const std::string identifier = instance ? instance->identifier : std::string("instance");
    const auto kind = instance ? instance->kind : Ptv::MVXData::Desc::FUNCTION_INSTANCE;

    const FunctionBox called = getInstancedFunction();
    // The function's identifier goes into the description's label, where describes and
    // onFunctionChanged compare it to notice a rename; the function's own label attribute is not
    // used here.
    if (const Ptv::MVXData::Content::Function* function = called.get(); function && function->isAttachedToRoot()) {
        Function::Inputs inputs;
        for (Ptv::Data::BaseObject* child : function->paramInputs) {
            auto* input = static_cast<Ptv::MVXData::Content::ParamInput*>(child);
            const std::string& label = input->attributes.label.value();
            // An input without a label shows its identifier: identifier "radius" with an empty
            // label gives the label "radius". followInputEdits repeats this rule and must agree
            // with it.
            inputs.emplace_back(input->identifier.value(), int(input->type.value()), 0,
                                label.empty() ? input->identifier.value() : label,
                                input->attributes.description.value());
        }
        // Made mutable: the inputs' edits are followed in it.
        return std::make_shared<Function>(identifier, kind, int(function->type.value()), inputs,
                                                function->identifier.value(),
                                                function->attributes.description.value());
    }
    FuncNode* data = m_node.get();
    if (!data)
        return {};
    // One input of no type per link, so that the links stay on connectors
    // while the function cannot be found.
    Function::Inputs inputs;
    // Links named "a" and "b" give two VOID inputs "a" and "b". updateConnectors then finds both
    // identifiers in the description and leaves their connectors in place.
    for (Ptv::Data::BaseObject* child : data->connections) {
        const std::string& input = static_cast<Ptv::MVXData::Content::Connection*>(child)->identifier.value();
        inputs.emplace_back(input, int(DescType::VOID), 0, input, std::string());
    }
    return std::make_shared<const Function>(identifier, kind, int(DescType::VOID), inputs, "Ghost Function",
                                            kGhostFunctionDescription);
}

// Brings the connectors to the description's inputs, in their order, reusing those whose
// identifier stays so that their links survive. Returns false when a slot has deleted this
// controller; the caller must then stop at once.
bool FuncNodeController::updateConnectors()
{
    // Each connector that comes, moves or goes is announced: a slot may
    // take connectors out, or end this node.
    const Ptv::Core::LifeGuard alive(this);
    // A function node has a single output. It is made on the first call and not touched by later
    // ones.
    if (getOutputConnectorControllers().isEmpty()) {
        auto* output = new OutputConnectorController(this, 0);
        output->setIdentifier(uniqueFilterOutputIdentifier());
        output->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output"));
        output->setDescription(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output Connector"));
        insertOutputConnectorController(output, -1);
        if (!alive)
            return false;
    }
    // The list as it stood before the work; what is not placed by the end belongs to an input that
    // no longer exists.
    const QList<InputConnectorController*> remaining = getInputConnectorControllers();
    QSet<const InputConnectorController*> placed;
    // The copy keeps the description alive through the loop, even if a slot causes m_description
    // to be replaced. Without a description nothing is placed and all former inputs go.
    if (const FunctionDesc description = m_description) {
        // Counts the connectors placed, not the entries read. For inputs a, a, b the second a is
        // skipped, so b lands at 1 and not at 2.
        int position = 0;
        for (const auto& entry : description->inputs) {
            InputConnectorController* connector = getInputConnectorController(entry.identifier);
            // Inputs of one identifier share the connector of the first:
            // moving it again would leave it where the history put it.
            if (connector && placed.contains(connector))
                continue;
            if (connector) {
                moveInputConnectorController(connector, position);
            } else {
                connector = new InputConnectorController(this, entry.identifier);
                insertInputConnectorController(connector, position);
            }
            if (!alive)
                return false;
            // A slot may have taken the connector out as it was announced; it must not be used
            // then, and its position stays free for the next input.
            if (!holdsConnector(connector))
                continue;
            connector->setLabel(functionsText(entry.label));
            connector->setDescription(functionsText(entry.description));
            placed.insert(connector);
            ++position;
        }
    }
    // The tests run from left to right on purpose: holdsConnector comes before the deletion,
    // because a slot may already have deleted a connector that this older list still names.
    for (InputConnectorController* gone : remaining) {
        if (!placed.contains(gone) && holdsConnector(gone) && !deleteInputConnectorController(gone))
            return false;
    }
    return true;
}

// ---- Function data --------------------------------------------------------------------

void FuncNodeController::initFuncDataModifier()
{
    FuncNode* data = m_node.get();
    // The value type comes from the description, so without one there is nothing to choose a
    // modifier by.
    if (!data || !m_description)
        return;
    // Connected and attached once each; calling this again must not make one edit announce itself
    // twice.
    if (m_funcDataListener.connectionCount() == 0)
        m_funcDataListener.connect(this, &FuncNodeController::onFuncDataChanged);
    if (!data->funcDatas.hasListener(&m_funcDataListener))
        data->funcDatas.addListener(m_funcDataListener);
    // The box type is the same for the modifiers of all value types; bool is merely the one it is
    // named through.
    const FuncDataModifier<bool>::FuncDatasBox box(&data->funcDatas);
    std::unique_ptr<BaseFuncDataModifier> modifier;
    // The type chosen here must match the one getConstantValue and setConstantValue use for the
    // same value type, as both cast the modifier back. A new value type needs a case in all three.
    switch (m_description->valueType) {
    case DescType::BOOLEAN: modifier = std::make_unique<FuncDataModifier<bool>>(box, m_description); break;
    case DescType::INTEGER1: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<int, 1>>>(box, m_description); break;
    case DescType::INTEGER2: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<int, 2>>>(box, m_description); break;
    case DescType::INTEGER3: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<int, 3>>>(box, m_description); break;
    case DescType::INTEGER4: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<int, 4>>>(box, m_description); break;
    case DescType::FLOAT1: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<float, 1>>>(box, m_description); break;
    case DescType::FLOAT2: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<float, 2>>>(box, m_description); break;
    case DescType::FLOAT3: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<float, 3>>>(box, m_description); break;
    case DescType::FLOAT4: modifier = std::make_unique<FuncDataModifier<Ptv::Data::Vec<float, 4>>>(box, m_description); break;
    case DescType::STRING:
    case DescType::PATH: modifier = std::make_unique<FuncDataModifier<std::string>>(box, m_description); break;
    default: break;
    }
    // A value type without a case makes no modifier and leaves the present one alone; reading and
    // writing stop at the value type in that case.
    if (modifier)
        m_modifier = std::move(modifier);
}

void FuncNodeController::onFuncDataChanged(const Ptv::Data::DataMessage&)
{
    if (!isNodeAlive())
        return;
    // A slot may end this controller (a view of the graph closing).
    const Ptv::Core::LifeGuard alive(this);
    funcDataChanged();
    if (alive)
        displayChanged();
}

namespace {

template <typename T>
boost::any readFuncDataValue(BaseFuncDataModifier* modifier)
{
    // A missing modifier, or one of another type, gives an empty result and not a default value,
    // so callers can tell "no value" from zero.
    auto* typed = dynamic_cast<FuncDataModifier<T>*>(modifier);
    return typed ? boost::any(typed->getFuncDataValue()) : boost::any();
}

template <typename T>
bool writeFuncDataValue(BaseFuncDataModifier* modifier, const boost::any& value)
{
    // The given value must hold exactly T, because this cast throws on a mismatch. An INTEGER1
    // node therefore takes a Vec<int, 1>, and a plain int will not do.
    const T typedValue = boost::any_cast<T>(value);
    auto* typed = dynamic_cast<FuncDataModifier<T>*>(modifier);
    return typed && typed->setFuncDataValue(typedValue);
}

} // namespace

boost::any FuncNodeController::getConstantValue() const
{
    // The description's value type selects the C++ type to read; with no description it is 0 and
    // the result is empty.
    switch (getConstantType()) {
    case DescType::BOOLEAN: return readFuncDataValue<bool>(m_modifier.get());
    case DescType::INTEGER1: return readFuncDataValue<Ptv::Data::Vec<int, 1>>(m_modifier.get());
    case DescType::INTEGER2: return readFuncDataValue<Ptv::Data::Vec<int, 2>>(m_modifier.get());
    case DescType::INTEGER3: return readFuncDataValue<Ptv::Data::Vec<int, 3>>(m_modifier.get());
    case DescType::INTEGER4: return readFuncDataValue<Ptv::Data::Vec<int, 4>>(m_modifier.get());
    case DescType::FLOAT1: return readFuncDataValue<Ptv::Data::Vec<float, 1>>(m_modifier.get());
    case DescType::FLOAT2: return readFuncDataValue<Ptv::Data::Vec<float, 2>>(m_modifier.get());
    case DescType::FLOAT3: return readFuncDataValue<Ptv::Data::Vec<float, 3>>(m_modifier.get());
    case DescType::FLOAT4: return readFuncDataValue<Ptv::Data::Vec<float, 4>>(m_modifier.get());
    case DescType::STRING:
    case DescType::PATH: return readFuncDataValue<std::string>(m_modifier.get());
    default: return {};
    }
}

bool FuncNodeController::setConstantValue(const boost::any& value)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableValue(value))
        return false;
    // False covers a node without a constant as well as a modifier that refuses the value.
    switch (getConstantType()) {
    case DescType::BOOLEAN: return writeFuncDataValue<bool>(m_modifier.get(), value);
    case DescType::INTEGER1: return writeFuncDataValue<Ptv::Data::Vec<int, 1>>(m_modifier.get(), value);
    case DescType::INTEGER2: return writeFuncDataValue<Ptv::Data::Vec<int, 2>>(m_modifier.get(), value);
    case DescType::INTEGER3: return writeFuncDataValue<Ptv::Data::Vec<int, 3>>(m_modifier.get(), value);
    case DescType::INTEGER4: return writeFuncDataValue<Ptv::Data::Vec<int, 4>>(m_modifier.get(), value);
    case DescType::FLOAT1: return writeFuncDataValue<Ptv::Data::Vec<float, 1>>(m_modifier.get(), value);
    case DescType::FLOAT2: return writeFuncDataValue<Ptv::Data::Vec<float, 2>>(m_modifier.get(), value);
    case DescType::FLOAT3: return writeFuncDataValue<Ptv::Data::Vec<float, 3>>(m_modifier.get(), value);
    case DescType::FLOAT4: return writeFuncDataValue<Ptv::Data::Vec<float, 4>>(m_modifier.get(), value);
    case DescType::STRING:
    case DescType::PATH: return writeFuncDataValue<std::string>(m_modifier.get(), value);
    default: return false;
    }
}

bool FuncNodeController::readsVariable(const std::string& name) const
{
    return readsAnyVariable(VariableNames(name));
}

bool FuncNodeController::readsAnyVariable(const VariableNames& names) const
{
    // A node that reads no variable gives no name and so matches none, whatever the names asked
    // for.
    const std::optional<std::string> read = getReadVariable();
    return read && names.contains(*read);
}

// For the functions that read a variable, the constant value is the variable's name. Other
// functions give nothing, even when their constant is a text.
std::optional<std::string> FuncNodeController::getReadVariable() const
{
    const int kind = getFunctionKind();
    // Relies on the reading kinds being numbered without a gap from GET_BOOL to GET_STRING;
    // another kind placed between them would count as a reader.
    if (kind < Ptv::MVXData::Desc::FUNCTION_GET_BOOL || kind > Ptv::MVXData::Desc::FUNCTION_GET_STRING)
        return std::nullopt;
    const boost::any value = getConstantValue();
    // The pointer form of the cast gives null on another type where the value form would throw, so
    // a node without a text constant reads nothing.
    const auto* held = boost::any_cast<std::string>(&value);
    return held ? std::make_optional(*held) : std::nullopt;
}

// ---- Function questions ------------------------------------------------------------

int FuncNodeController::getFunctionKind() const
{
    // -1 marks a node without a description.
    return m_description ? int(m_description->kind) : -1;
}

int FuncNodeController::getConstantType() const
{
    return m_description ? m_description->valueType : 0;
}

std::string FuncNodeController::getFunctionIdentifier() const
{
    return m_description ? m_description->identifier : std::string();
}

bool FuncNodeController::isInstance() const
{
    // Asks the description and not the stored function name, so a node the registry could not
    // describe counts as an instance too once it has the fallback description.
    return m_description && m_description->identifier == "instance";
}

std::string FuncNodeController::getInstancedFunctionUrl() const
{
    FuncNode* data = m_node.get();
    // The URL counts only while the node is in the tree. For a detached node it is empty, hence
    // namedObject finds nothing and no function is called.
    if (!data || !data->isAttachedToRoot() || data->function.value() != "instance" || data->funcDatas.empty())
        return {};
    // An instance keeps the URL of its function as the text constant of its first function data; a
    // constant of another type gives no URL.
    auto* first = static_cast<FuncData*>(data->funcDatas.front());
    auto* url = first->constantValue.childAs<Ptv::MVXData::Content::ConstantValueString>();
    return url ? url->value() : std::string();
}

Ptv::Data::BaseObject* FuncNodeController::namedObject() const
{
    const std::string url = getInstancedFunctionUrl();
    if (url.empty())
        return nullptr;
    FuncNode* data = m_node.get();
    Ptv::Data::BaseObject* root = data->topmostAncestor();
    // Looked up from the top of the tree the node is in, or from the node itself when it has
    // nothing above it. A non-empty URL already proves that the node exists.
    return UrlTools::getBoxesFromUrl(root ? root : data, QString::fromStdString(url)).get();
}

FuncNodeController::FunctionBox FuncNodeController::getInstancedFunction() const
{
    // A folder or resource that bears the name fails the cast and gives an empty box, just as a
    // missing item does.
    return FunctionBox(dynamic_cast<Function*>(namedObject()));
}

QSharedPointer<FunctionController> FuncNodeController::getInstancedFunctionController() const
{
    const FunctionBox function = getInstancedFunction();
    // A function taken out of the tree gives no controller, so the texts show the node as a ghost.
    if (!function || !function->isAttachedToRoot())
        return {};
    return FunctionController::fromFunctionBox(function);
}

void FuncNodeController::holdFunctionController(const QSharedPointer<FunctionController>& controller)
{
    // The same controller again keeps its connection, which spares a reconnect on each change of
    // the function.
    if (controller == m_functionController)
        return;
    // The old connection goes before the old controller is released. The new one is shared, so it
    // lives at least as long as this node shows its function.
    m_functionControllerConnection.disconnect();
    m_functionController = controller;
    if (m_functionController)
        m_functionControllerConnection = m_functionController->changed.connect([this] { displayChanged(); });
}

// Takes up a change of the called function in a fixed order: the output type, the description and
// connectors, the listeners above the graph, the held controller, and last the functionChanged
// signal.
void FuncNodeController::onFunctionChanged(const Ptv::Data::DataMessage& message)
{
    Function* function = m_watchedFunction.get();
    const bool alive = function && function->isAttachedToRoot();
    // The type spreading, the pass and the announcements reach slots that
    // may end this controller (a view of the graph closing).
    const Ptv::Core::LifeGuard self(this);
    bool whole = false;
    if (alive && m_description) {
        // The description's label is the function's identifier as last seen, so a difference means
        // a rename. That calls for a full rebuild, which followInputEdits cannot stand in for.
        if (m_description->label != function->identifier.value())
            m_pendingUpdate = whole = true;
        // The node stores its own copy of the function's output type. A difference is written with
        // the message's context, so it joins the modification that changed the function.
        if (int(function->type.value()) != getNodeType().typeFlags) {
            onConnectedOutputTypeChanged(ConnectorTypeRecord::fromFlags(std::int32_t(function->type.value())),
                                         message.context);
            if (!self)
                return;
            m_pendingUpdate = whole = true;
        }
    }
    if (m_pendingUpdate) {
        if (isNodeAlive())
            invalidate();
        if (!self)
            return;
        m_pendingUpdate = false;
        // Inputs only renamed or described again change where they stand;
        // anything else builds the description and the connectors again.
        const bool known = std::exchange(m_inputEditsKnown, false) && !whole;
        // living is set to false by followInputEdits when a slot has deleted this controller. It
        // separates "rebuild everything" from "touch nothing more", which both come back as false.
        bool living = true;
        if (!known || !followInputEdits(living)) {
            if (!living)
                return;
            // Also repairs a patch that was given up halfway: the new description is read from the
            // function, and the connectors are matched to it from the start.
            updateFunctionDesc();
            if (!updateConnectors())
                return;
        }
        m_editedInputs.clear();
        if (FuncNode* data = m_node.get(); data && isNodeAlive()) {
            // Tells whoever watches this node's subgraph that what it shows has changed, although
            // the node's own data may not have.
            if (SubGraphListener* listener = SubGraphListener::find(data))
                listener->subGraphChanged(SubGraphChangeDesc{0, Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(data)});
            if (!self)
                return;
        }
    }
    // A function that has left the tree releases its controller here; the watch on it stays, so an
    // undo can bring it back.
    holdFunctionController(alive ? FunctionController::fromFunctionBox(m_watchedFunction)
                                 : QSharedPointer<FunctionController>());
    if (isNodeAlive())
        functionChanged();
}

void FuncNodeController::watchFunction(Function* function)
{
    // Runs in full even for the function already watched: one brought back by an undo has lost its
    // listeners, and removing before adding keeps them from being attached twice.
    if (Function* previous = m_watchedFunction.get()) {
        previous->paramInputs.removeListener(&m_functionInputsListener);
        previous->removeListener(&m_functionListener);
    }
    m_watchedFunction = FunctionBox(function);
    // With null the node watches nothing and counts as calling no function.
    if (!function)
        return;
    function->paramInputs.addListener(m_functionInputsListener);
    function->addListener(m_functionListener);
}

void FuncNodeController::referenceArrived(Ptv::Data::BaseObject* object)
{
    if (!isNodeAlive())
        return;
    // While the node is detached, what it waits for is its holder's return and not a function.
    // waitForArrivals clears the flag once the node is in the tree again and subscribes by URL
    // instead.
    if (m_waitsForHolder) {
        waitForArrivals();
        if (m_waitsForHolder)
            return;
        // Back in the tree: the URL names an item again, whose list is
        // heard from now on.
        FuncNode* data = m_node.get();
        m_namedWatch.follow(namedObject(), data->topmostAncestor(), QString::fromStdString(getInstancedFunctionUrl()));
        onNamedFunctionChanged();
        return;
    }
    // In the tree, only an arriving function can change what the node calls by way of this
    // subscription; other kinds of item are passed over here.
    if (dynamic_cast<Function*>(object))
        onNamedFunctionChanged();
}

void FuncNodeController::waitForArrivals()
{
    // Cleared first, so that after the call the flag tells whether the node still waits for a
    // holder. referenceArrived relies on that.
    m_waitsForHolder = false;
    Behavior::ReferenceArrivals::compGraphs().unsubscribe(this);
    FuncNode* data = m_node.get();
    if (data && !data->isAttachedToRoot()) {
        // Stops at the first function or graph above the node, since it is the return of that
        // holder that brings the node back into the tree.
        for (Ptv::Data::BaseObject* holder = data->parent(); holder; holder = holder->parent()) {
            const bool function = dynamic_cast<Function*>(holder) != nullptr;
            if (!function && !dynamic_cast<Ptv::MVXData::Content::Graph*>(holder))
                continue;
            // Each kind is told of its arrivals apart.
            Behavior::ReferenceArrivals::functions().unsubscribe(this);
            (function ? Behavior::ReferenceArrivals::functions() : Behavior::ReferenceArrivals::compGraphs())
                .subscribe(this, Behavior::ReferenceArrivals::keyOfDetached(holder));
            m_waitsForHolder = true;
            return;
        }
    }
    // Reached by a node in the tree, or by a detached one with no such holder above it.
    Behavior::ReferenceArrivals::functions().subscribe(
        this, Behavior::ReferenceArrivals::keyOfUrl(QString::fromStdString(getInstancedFunctionUrl())));
}

bool FuncNodeController::describes(const Function& function) const
{
    const Ptv::MVXData::Desc::Function* description = m_description.get();
    // Compares the name and the inputs by number, order and identifier: a function with inputs a,
    // b does not match a description with b, a. Types, labels and descriptions of the inputs are
    // not looked at.
    if (!description || description->label != function.identifier.value()
        || description->inputs.size() != function.paramInputs.size())
        return false;
    for (std::size_t i = 0; i < description->inputs.size(); ++i) {
        if (description->inputs[i].identifier != function.paramInputs.itemAt(i)->identifier.value())
            return false;
    }
    return true;
}

void FuncNodeController::onNamedFunctionChanged()
{
    // A function gone with none of its name left is kept until an undo
    // brings it back. A folder or a resource named now hides the functions
    // of the name: the node calls none.
    Ptv::Data::BaseObject* object = namedObject();
    if (!object || !object->isAttachedToRoot())
        return;
    // The watch follows the item found, even when it is no function, because its going may uncover
    // a function of the same name.
    m_namedWatch.follow(object);
    auto* named = dynamic_cast<Function*>(object);
    // The same function brought back by an undo comes without the listeners
    // it took away, and one put back by a rollback after delivery to a node
    // described without it.
    if (named == m_watchedFunction.get()
        && (!named || (named->paramInputs.hasListener(&m_functionInputsListener) && describes(*named))))
        return;
    // Null when the name now belongs to something else; the rebuild below then describes the node
    // by its links.
    watchFunction(named);
    // The inputs' edits heard were those of the other function.
    m_inputEditsKnown = false;
    m_editedInputs.clear();
    // Set by hand, as no message about the inputs has come. The direct call then rebuilds the
    // description and connectors at once instead of at the function's next message.
    m_pendingUpdate = true;
    onFunctionChanged(Ptv::Data::DataMessage());
}

// Notes which inputs were edited and whether the edits are simple enough to follow in place.
// Nothing is rebuilt here; onFunctionChanged does that and clears the notes.
void FuncNodeController::onFunctionInputsChanged(const Ptv::Data::DataMessage& message)
{
    // The first message since the last pass starts with a clean list. Later ones add to it, and
    // once a message cannot be followed the flag stays false until the pass: a label edit, then an
    // added input, then another label edit ends in a rebuild.
    if (!m_pendingUpdate) {
        m_inputEditsKnown = true;
        m_editedInputs.clear();
    }
    m_pendingUpdate = true;
    Function* function = m_watchedFunction.get();
    const Ptv::Data::BaseObject* inputs = function ? &function->paramInputs : nullptr;
    // Only attribute changes reported by the inputs list itself can be followed. An empty message
    // does not say what changed, so it counts as unknown.
    bool known = m_inputEditsKnown && inputs && message.object.get() == inputs && !message.items.empty()
                 && !message.has(Ptv::Data::MessageKind::AboutToBeDeleted);
    for (std::size_t k = 0; known && k < message.items.size(); ++k) {
        const Ptv::Data::ModificationItem* item = message.items[k];
        known = item && item->object && item->type == Ptv::Data::ModificationItem::AttributeChanged;
        if (!known)
            break;
        // The input the attribute is in, and which attribute: only those
        // the description reads but the type.
        const Ptv::Data::BaseObject* child = item->object;
        // Climbs until the parent is the inputs list. From an input's label that goes through the
        // attributes object to the input; an item outside the list ends at the top and fails the
        // next test.
        while (child->parent() && child->parent() != inputs)
            child = child->parent();
        auto* input = child->parent() == inputs
                          ? dynamic_cast<Ptv::MVXData::Content::ParamInput*>(const_cast<Ptv::Data::BaseObject*>(child))
                          : nullptr;
        // Identifier, label and description can be patched in an entry. A changed type is left to
        // the full build, as are attributes not named here.
        known = input
                && (item->object == &input->identifier || item->object == &input->attributes.label
                    || item->object == &input->attributes.description);
        if (known)
            m_editedInputs.emplace_back(input);
    }
    if (!known) {
        m_inputEditsKnown = false;
        m_editedInputs.clear();
    }
}

// Patches the entries of the edited inputs and their connectors, sparing a rebuild of the whole
// node. True means all edits were taken up; false with alive still true asks the caller to
// rebuild.
bool FuncNodeController::followInputEdits(bool& alive)
{
    alive = true;
    // Moved to a local list, so that messages heard while slots run cannot change the list being
    // walked.
    const std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>> edited = std::move(m_editedInputs);
    m_editedInputs.clear();
    Function* function = m_watchedFunction.get();
    Ptv::MVXData::Desc::Function* description = m_ownDescription;
    // The description this node built, held by nothing else, for the
    // function it reads, its inputs one per input of the function and one
    // connector each (inputs of one identifier share one), and no
    // modification taken back unheard since it was in step.
    if (!function || !function->isAttachedToRoot() || getInstancedFunction().get() != function || !description
        || m_description.get() != description || m_description.use_count() != 1
        || description->inputs.size() != function->paramInputs.size()
        || std::size_t(getInputConnectorControllers().size()) != description->inputs.size()
        || m_inStepRollbacks != Ptv::Data::ModificationContext::unheardRollbackCount() || edited.size() > 16)
        return false;
    // A description shared with someone else was ruled out by the use count above, for it would
    // change under its other holder. More than 16 noted edits, repeats included, also go to the
    // full build.
    const Ptv::Core::LifeGuard living(this);
    std::unordered_set<const Ptv::MVXData::Content::ParamInput*> seen;
    for (const auto& box : edited) {
        const Ptv::MVXData::Content::ParamInput* input = box.get();
        if (!input)
            return false;
        // Several edits of one input are taken up at once, since the present values are read and
        // not the single steps.
        if (!seen.insert(input).second)
            continue;
        const std::int64_t index = function->paramInputs.indexOf(input);
        if (index < 0 || std::size_t(index) >= description->inputs.size())
            return false;
        Ptv::MVXData::Desc::Function::Input& entry = description->inputs[std::size_t(index)];
        InputConnectorController* former = getInputConnectorController(entry.identifier);
        // The connector must stand at the same place as its entry. If it does not, the positions
        // can no longer be trusted for a replacement, and the rebuild puts them in order.
        if (!former || getInputConnectorIndex(entry.identifier) != int(index))
            return false;
        const std::string& identifier = input->identifier.value();
        // A build gives inputs of one identifier one connector.
        if (identifier != entry.identifier && getInputConnectorController(identifier))
            return false;
        const std::string& label = input->attributes.label.value();
        // The same rule as in buildInstanceFunctionDesc, so that a patched entry equals a rebuilt
        // one.
        entry.label = label.empty() ? identifier : label;
        entry.description = input->attributes.description.value();
        InputConnectorController* connector = former;
        if (identifier != entry.identifier) {
            // Renamed: the connector of the former identifier goes with its
            // links, and one of the new identifier comes in its place (into
            // the slot it left in the connectors' index of positions).
            entry.identifier = identifier;
            // Example: with inputs a, b, renaming b to c deletes the connector b at 1 and inserts
            // c at 1. The entry already bears the new name, so slots that ask for the input's type
            // meanwhile find it under c.
            if (!deleteInputConnectorController(former)) {
                alive = false;
                return false;
            }
            // A slot may have removed further connectors during the deletion, leaving the index
            // past the end of the list.
            if (int(index) > getInputConnectorControllers().size())
                return false;
            connector = new InputConnectorController(this, identifier);
            insertInputConnectorController(connector, int(index));
            if (!living) {
                alive = false;
                return false;
            }
            // The new connector was taken out again by a slot, so it may not be used; the rebuild
            // decides what belongs there.
            if (!holdsConnector(connector))
                return false;
        }
        connector->setLabel(functionsText(entry.label));
        connector->setDescription(functionsText(entry.description));
        if (!living) {
            alive = false;
            return false;
        }
    }
    // The description is in step once more, so the next patch is measured from here.
    m_inStepRollbacks = Ptv::Data::ModificationContext::unheardRollbackCount();
    return true;
}

void FuncNodeController::onConnectionsChanged(const Ptv::Data::DataMessage&)
{
    // Only a description made from the links depends on them. A new link then adds an input to it,
    // and a removed one takes its input away.
    if (!m_describedByLinks || !isNodeAlive())
        return;
    updateFunctionDesc();
    updateConnectors();
}

void FuncNodeController::onTypeAttributeChanged(const Ptv::Data::DataMessage& message)
{
    // The stored type is what sets the spreading off, whoever wrote it. On undo and redo this
    // message comes too: the links' types are refreshed, while onConnectedOutputTypeChanged leaves
    // the stored types to the history.
    propagateOutputType(message.context);
    valueTypeChanged();
}

// ---- Texts ------------------------------------------------------------------------

QString FuncNodeController::getIdentifier() const
{
    if (isInstance()) {
        // An instance takes its name from the function's controller, so without an attached
        // function it shows the ghost text instead of the label in its description.
        const QSharedPointer<FunctionController> function = getInstancedFunctionController();
        return function ? function->getIdentifier() : functionsText("Ghost Instance");
    }
    return m_description ? functionsText(m_description->label) : QString();
}

QString FuncNodeController::getLabel() const
{
    // Only instances have a label of their own to show; for other nodes it is empty, and the
    // identifier is what names them.
    if (!isInstance())
        return {};
    const QSharedPointer<FunctionController> function = getInstancedFunctionController();
    return function ? function->getLabel() : QString();
}

QString FuncNodeController::getDescription() const
{
    if (isInstance()) {
        const QSharedPointer<FunctionController> function = getInstancedFunctionController();
        // The ghost text is translated here too, so both ways to reach it show the same words.
        return function ? function->getDescription() : functionsText(kGhostFunctionDescription);
    }
    return m_description ? functionsText(m_description->description) : QString();
}

GraphController* FuncNodeController::getReferencedGraphController() const
{
    // Null for nodes that call no attached function. The graph controller belongs to the
    // function's controller, which this node normally holds as well.
    const QSharedPointer<FunctionController> function = getInstancedFunctionController();
    return function ? function->getGraphController() : nullptr;
}

bool FuncNodeController::isGraphOutputNode() const
{
    FuncGraphController* graph = getFuncGraphController();
    return graph && graph->getOutputNodeController() == this;
}

// ---- Types ---------------------------------------------------------------------------

ConnectorTypeRecord FuncNodeController::getNodeType() const
{
    // The type stored in the node: the resolved one for generic functions, TEMPLATE1 while it is
    // open, and 0 when the node is gone.
    FuncNode* data = m_node.get();
    return ConnectorTypeRecord::fromFlags(data ? std::int32_t(data->type.value()) : 0);
}

int FuncNodeController::declaredInputType(const std::string& identifier) const
{
    if (m_description) {
        // With several inputs of one identifier the first counts, in keeping with the single
        // connector they share. An unknown identifier gives 0, which is compatible with nothing.
        for (const auto& entry : m_description->inputs) {
            if (entry.identifier == identifier)
                return entry.types;
        }
    }
    return 0;
}

ConnectorTypeRecord FuncNodeController::getInputType(const std::string& identifier) const
{
    return ConnectorTypeRecord::fromFlags(declaredInputType(identifier));
}

ConnectorTypeRecord FuncNodeController::getOutputType(const std::string&) const
{
    // The identifier is not looked at, as the node has one output.
    return ConnectorTypeRecord::fromFlags(m_description ? m_description->outputType : 0);
}

bool FuncNodeController::isPassthrough() const
{
    return getFunctionKind() == Ptv::MVXData::Desc::FUNCTION_PASSTHROUGH;
}

bool FuncNodeController::hasVariableType(const std::string& identifier) const
{
    // Looks at the declared type and not at the resolved one, so an input stays variable after a
    // link has given it a type and can take another later.
    return isGenericRecord(identifier == uniqueFilterOutputIdentifier() ? getOutputType(identifier) : getInputType(identifier));
}

std::string FuncNodeController::getOutputIdentifier(std::uint32_t) const
{
    return uniqueFilterOutputIdentifier();
}

int FuncNodeController::firstTemplateMask() const
{
    // The set of types the template may stand for; without a list, TEMPLATE1 itself, so that a
    // generic connector still meets another generic one.
    return m_description && !m_description->templateTypes.empty() ? m_description->templateTypes.front()
                                                                   : int(DescType::TEMPLATE1);
}

// The types an input accepts as bits. Example: a template of FLOAT1 and FLOAT2 on a node resolved
// to FLOAT2 gives both bits with resolved false, and FLOAT2 alone with resolved true.
int FuncNodeController::inputMask(const std::string& identifier, bool resolved) const
{
    const int declared = declaredInputType(identifier);
    if (declared != DescType::TEMPLATE1)
        return declared;
    if (!resolved)
        return firstTemplateMask();
    const ConnectorTypeRecord type = resolveTemplateInputType(identifier);
    // Still generic after resolving, the input is open to all types of its template.
    return type.typeFlags == DescType::TEMPLATE1 ? firstTemplateMask() : type.typeFlags;
}

int FuncNodeController::outputMask(bool resolved) const
{
    // The output's counterpart to inputMask; its resolved type is read straight from the node's
    // stored type.
    const int declared = m_description ? m_description->outputType : 0;
    if (declared != DescType::TEMPLATE1)
        return declared;
    if (!resolved)
        return firstTemplateMask();
    const int current = getNodeType().typeFlags;
    return current == DescType::TEMPLATE1 ? firstTemplateMask() : current;
}

int FuncNodeController::connectorMask(const std::string& identifier, bool resolved) const
{
    return identifier == uniqueFilterOutputIdentifier() ? outputMask(resolved) : inputMask(identifier, resolved);
}

ConnectorTypeRecord FuncNodeController::resolveTemplateInputType(const std::string& identifier) const
{
    const ConnectorTypeRecord declared = getInputType(identifier);
    if (!isGenericRecord(declared))
        return declared;
    // An input that has no connector cannot have had its type set by a link, so the node's type
    // stands for it.
    if (!getInputConnectorController(identifier))
        return getNodeType();
    if (hasVariableType(uniqueFilterOutputIdentifier()) && getNodeType().typeFlags != DescType::TEMPLATE1)
        return getNodeType();
    // Asked unresolved, because with true inputMask would call this method again without end.
    // Example: a node with float template inputs and a BOOLEAN output finds no common bit, so its
    // inputs stay generic and do not take BOOLEAN as their type.
    if (inputMask(identifier, false) & outputMask(true))
        return getNodeType();
    return declared;
}

ConnectorTypeRecord FuncNodeController::getResolvedInputType(const std::string& identifier) const
{
    // An instance's inputs have the types its function declares, whatever is linked to them.
    if (isInstance())
        return getInputType(identifier);
    if (hasVariableType(identifier))
        return resolveTemplateInputType(identifier);
    // An input of fixed type reports what its link brought, if anything is stored; otherwise the
    // declared type is given below.
    if (InputConnectorController* input = getInputConnectorController(identifier)) {
        if (input->storedConnectionInfo().kind != ConnectorTypeRecord::None)
            return input->storedConnectionInfo();
    }
    return getInputType(identifier);
}

ConnectorTypeRecord FuncNodeController::getResolvedOutputType(const std::string&) const
{
    // Read from the description, which follows the called function, and not from the copy of the
    // type stored in the node.
    if (isInstance())
        return ConnectorTypeRecord::fromFlags(m_description ? m_description->outputType : 0);
    return getNodeType();
}

bool FuncNodeController::isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                          NodeController* target) const
{
    if (!target)
        return false;
    // Both sides are asked for their resolved bits, and one common bit is enough: FLOAT1 fits an
    // input taking FLOAT1 or FLOAT2, INTEGER1 does not. A target of another kind answers through
    // its resolved input type.
    const int mine = connectorMask(outputIdentifier, true);
    int theirs = 0;
    if (auto* function = dynamic_cast<FuncNodeController*>(target))
        theirs = function->connectorMask(inputIdentifier, true);
    else
        theirs = target->getResolvedInputType(inputIdentifier).maskedFlags(~0);
    return (mine & theirs) != 0;
}

void FuncNodeController::onInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link)
{
    if (!link)
        return;
    OutputConnectorController* output = link->getOutputConnector();
    // First the new link's own input receives the source's type, provided both ends of the link
    // are there.
    if (output && link->getInputConnector()) {
        if (BaseNodeController* source = output->getNodeController())
            updateInputConnectionInfo(source->getResolvedOutputType(output->getIdentifier()),
                                      link->getInputConnector(), context);
    }
    if (m_description && m_description->outputType == DescType::TEMPLATE1) {
        auto* source = dynamic_cast<FuncNodeController*>(link->getSourceNodeController());
        // Then a source with a settled type spreads it again, which also takes this node's other
        // generic inputs and its output along. A source that is itself generic has nothing to pass
        // on.
        if (source && !isGenericRecord(source->getResolvedOutputType(uniqueFilterOutputIdentifier())))
            source->propagateOutputType(context);
    }
}

void FuncNodeController::updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                                   Ptv::Data::ModificationContext* context)
{
    if (!input)
        return;
    const std::string& identifier = input->getIdentifier();
    // Fixed inputs keep their type, and a type outside what the input accepts at present changes
    // nothing.
    if (!hasVariableType(identifier) || (record.typeFlags & inputMask(identifier, true)) == 0)
        return;
    input->setConnectionInfo(record);
    // Read back from the connector, so that the other inputs receive exactly what this one now
    // reports.
    const ConnectorTypeRecord arrived = input->getConnectionInfo();
    if (!(arrived == ConnectorTypeRecord::fromFlags(0))) {
        // The generic inputs of a node share one type.
        for (InputConnectorController* other : getInputConnectorControllers()) {
            if (hasVariableType(other->getIdentifier()))
                other->setConnectionInfo(arrived);
        }
    }
    // Only a generic output follows the inputs; with a fixed output the node's stored type stays
    // as it is.
    if (hasVariableType(uniqueFilterOutputIdentifier()))
        onConnectedOutputTypeChanged(arrived, context);
}

// Decides the node's type and stores it. The stored value's own message then carries it further,
// so nothing is passed on from here.
void FuncNodeController::onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                                      Ptv::Data::ModificationContext* context)
{
    ConnectorTypeRecord type = record;
    // While a link is being taken away this rule is skipped: the inputs may still carry the type
    // of the link that goes, and would hold the node to it.
    if (isGenericRecord(type) && !m_disconnecting) {
        // Keep the current type while an input still carries it.
        const ConnectorTypeRecord current = getResolvedOutputType(uniqueFilterOutputIdentifier());
        if (!isGenericRecord(current)) {
            for (InputConnectorController* input : getInputConnectorControllers()) {
                if (declaredInputType(input->getIdentifier()) == DescType::TEMPLATE1 &&
                    input->getConnectionInfo() == current) {
                    type = current;
                    break;
                }
            }
        }
    }
    FuncNode* data = m_node.get();
    // Undo and redo bring the stored type back themselves.
    if (!data || !context || context->mode() == Ptv::Data::ModificationContext::HistoryMode)
        return;
    // An equal type is not written again. Besides sparing the history an empty step, this is what
    // ends the spreading once all nodes on a ring of links agree.
    if (type.kind != ConnectorTypeRecord::Flags || unsigned(type.typeFlags) != data->type.value())
        data->type.setValue(*context, unsigned(type.typeFlags));
}

void FuncNodeController::onInputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link)
{
    if (!isNodeAlive() || !link)
        return;
    // Looks for a type among the links that remain. If FLOAT1 came in through both a and b and a
    // is removed, b still brings FLOAT1 and the node keeps it.
    ConnectorTypeRecord candidate = ConnectorTypeRecord::fromFlags(0);
    for (InputConnectorController* input : getInputConnectorControllers()) {
        // The input that loses its link is passed over, since it may still be listed as connected
        // at this point.
        if (input == link->getInputConnector() || input->getConnectedNodes().isEmpty())
            continue;
        const std::string& identifier = input->getIdentifier();
        if (!hasVariableType(identifier) || input->getConnectionInfo() == ConnectorTypeRecord::fromFlags(0))
            continue;
        auto* source = dynamic_cast<FuncNodeController*>(input->getConnectedNodes().front()->getNodeController());
        // Tested against the whole template, because the resolved type may be the very one that
        // the removed link had imposed.
        if (source && (inputMask(identifier, false) & source->outputMask(true)))
            candidate = source->getResolvedOutputType(uniqueFilterOutputIdentifier());
    }
    if (!hasVariableType(uniqueFilterOutputIdentifier()))
        return;
    // No remaining link settles the type, so the node becomes generic again.
    if (candidate == ConnectorTypeRecord::fromFlags(0))
        candidate = ConnectorTypeRecord::fromFlags(DescType::TEMPLATE1);
    // Non-null during the call below so that the generic type is not replaced by the former one.
    // Should the link have lost its input, the first input serves, or null if there is none.
    m_disconnecting = link->getInputConnector() ? link->getInputConnector() : getInputConnectorControllers().value(0);
    onConnectedOutputTypeChanged(candidate, context);
    m_disconnecting = nullptr;
}

void FuncNodeController::propagateOutputType(Ptv::Data::ModificationContext* context)
{
    // The node's current type goes on to the generic nodes it feeds: a
    // concrete type becomes theirs; a generic one makes each of them look
    // again at what its other links bring.
    const ConnectorTypeRecord out = getResolvedOutputType(uniqueFilterOutputIdentifier());
    for (OutputConnectorController* output : getOutputConnectorControllers()) {
        for (InputConnectorController* input : output->getConnectedInputs()) {
            auto* downstream = dynamic_cast<FuncNodeController*>(input->getNodeController());
            if (!downstream)
                continue;
            const std::string& identifier = input->getIdentifier();
            // A node passes a type on only if both this input and its output are generic;
            // otherwise its own output does not depend on what arrives here.
            if (!downstream->hasVariableType(identifier) || !downstream->hasVariableType(uniqueFilterOutputIdentifier()))
                continue;
            if (isConcreteRecord(out)) {
                // The whole template is asked and not the resolved type, so that a node now at
                // FLOAT1 can change to FLOAT2 when its source does.
                if ((out.typeFlags & downstream->inputMask(identifier, false)) == 0)
                    continue;
                input->setConnectionInfo(out);
                for (InputConnectorController* other : downstream->getInputConnectorControllers()) {
                    if (downstream->hasVariableType(other->getIdentifier()))
                        other->setConnectionInfo(out);
                }
                // Writes the next node's type, whose message starts the same method there. The
                // spreading thus runs downstream node by node and stops where the type is already
                // right.
                downstream->onConnectedOutputTypeChanged(out, context);
            } else {
                // The source has lost its type, so what this input remembers of it is dropped
                // before the other links are asked.
                input->setConnectionInfo(ConnectorTypeRecord::none());
                ConnectorTypeRecord candidate = ConnectorTypeRecord::fromFlags(DescType::TEMPLATE1);
                for (InputConnectorController* other : downstream->getInputConnectorControllers()) {
                    if (other == input || other->getConnectedNodes().isEmpty() ||
                        !downstream->hasVariableType(other->getIdentifier()))
                        continue;
                    auto* source =
                        dynamic_cast<FuncNodeController*>(other->getConnectedNodes().front()->getNodeController());
                    // Another link with a concrete source settles the type in place of the lost
                    // one; with several such links, the last in connector order decides.
                    if (source && isConcreteRecord(source->getResolvedOutputType(uniqueFilterOutputIdentifier())))
                        candidate = source->getResolvedOutputType(uniqueFilterOutputIdentifier());
                }
                // Set for the call as in onInputConnectionRemoved: the other inputs may still
                // carry the old type, which must not hold the node back from turning generic.
                downstream->m_disconnecting = input;
                downstream->onConnectedOutputTypeChanged(candidate, context);
                downstream->m_disconnecting = nullptr;
            }
        }
    }
}

bool FuncNodeController::isOutputTypeCompatible(bool resolved) const
{
    if (!isNodeAlive())
        return false;
    const ConnectorTypeRecord type =
        resolved ? getResolvedOutputType(uniqueFilterOutputIdentifier()) : getOutputType(std::string());
    // A type not given by flags counts as 0 and is therefore never compatible.
    int declared = type.kind == ConnectorTypeRecord::Flags ? type.typeFlags : 0;
    // Asked for the declared type, a generic function is judged by all the types its template
    // allows, not by TEMPLATE1, which is only a marker.
    if (!resolved && declared == DescType::TEMPLATE1 && m_description && !m_description->templateTypes.empty())
        declared = m_description->templateTypes.front();
    FuncGraphController* graph = getFuncGraphController();
    const unsigned expected = graph ? graph->getExpectedOutputTypes() : 0u;
    // One common bit is enough. A graph that expects nothing gives 0, for example when its owner
    // is detached, and no node fits it then.
    return (unsigned(declared) & expected) != 0;
}

} // namespace Ptv::MVXDataControl
