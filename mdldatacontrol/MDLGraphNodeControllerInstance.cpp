/*
 * Controls a graph node that calls an MDL definition: it gives the node one input connector per
 * parameter and works out the argument and return types of the call. Types of the linked sources
 * go through overload resolution into m_parameterTypes and m_returnType, which neighbouring nodes
 * read when they deduce their own. A change that comes with a command may also rewrite stored
 * data, namely the path, the operands and the connection names. A changed return type is passed
 * downstream by a per-thread stack of frames instead of nested calls. After construction,
 * parameter types have to be set through storeParameterTypes, because cached compatibility answers
 * depend on them.
 */
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QPointer>
#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "iray/materials/AnnotationsController.h"
#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/OverloadResolution.h"
#include "iray/types/PredefinedTypes.h"
#include "iray/types/RendererTypes.h"
#include "mdldata/content/MDLOperandBase.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"
#include "mdldatacontrol/MDLGraphNodeEvaluatorComponent.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "core/CommandGroupBlock.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandBase;

namespace {

// Compares by position, so the same types in another order count as a change. {float, null}
// against {float} differs by size alone, before a single type is looked at.
bool typesDiffer(const std::vector<Ptv::IRay::Type::SPtr>& before, const std::vector<Ptv::IRay::Type::SPtr>& after)
{
    if (before.size() != after.size())
        return true;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!isSameType(before[i], after[i]))
            return true;
    }
    return false;
}

// Gives the type as the definition declares it, not the deduced one. The index may lie past the
// end: the answer is then null, as for a definition without parameters.
Ptv::IRay::Type::SPtr declaredParameterType(const Ptv::IRay::Definition& definition, std::size_t index)
{
    const auto& parameters = definition.getParametersController();
    return parameters && index < parameters->getParameterCount() ? parameters->getParameterType(index) : nullptr;
}

// Counts a definition without a parameters controller as having zero parameters, so a loop bounded
// by this count can use the controller without testing it.
std::size_t parameterCountOf(const Ptv::IRay::Definition& definition)
{
    const auto& parameters = definition.getParametersController();
    return parameters ? std::size_t(parameters->getParameterCount()) : 0;
}

/// A new argument for the parameter: the default of the type, accepting
/// links; null when it cannot be made.
std::unique_ptr<MDLOperandBase> defaultArgument(Ptv::IRay::Context& context, const std::string& name,
                                                const Ptv::IRay::Type::SPtr& type)
{
    // Without a type there is no value and hence no operand. Both callers take that null as the
    // sign to give up, and do so before they change any stored data.
    const Ptv::IRay::Data::SPtr value = type ? Ptv::IRay::DataFactory(&context).createData(type) : nullptr;
    return value ? createOperandFromData(name, value, true) : nullptr;
}

} // namespace

MDLGraphNodeControllerInstance::MDLGraphNodeControllerInstance(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
{
    MDLGraphNodeImplementationMDLInstance* instance = implementation();
    if (!instance)
        return;
    // Connected before the definition is looked up, so a node whose path resolves to nothing still
    // reacts when the path changes later.
    m_pathListener.connect([this](const Ptv::Data::DataMessage&) { onPathChanged(); });
    instance->mdlPath.addListener(m_pathListener);
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    if (!definition)
        return;
    addOutputConnector();
    // Connectors are made in parameter order. getConnectedInputTypes, switchOverload and
    // onPathChanged pair connector i with parameter i and would mix up arguments if this order
    // were broken.
    if (const auto& parameters = definition->getParametersController()) {
        for (std::uint64_t i = 0; i < parameters->getParameterCount(); ++i)
            insertInputConnectorController(
                new Ptv::MVXDataControl::InputConnectorController(this, parameters->getParameterName(std::size_t(i))),
                -1);
    }
    // A definition that is not a function needs no deduction: getOutputMDLType and getInputMDLType
    // read its declared types directly.
    const auto function = std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition);
    if (!function)
        return;
    // Fixed here for the life of the controller. applyDeduction uses it to choose between
    // rebuilding the operands of the same definition and switching to another overload.
    m_typeGeneric = function->needsArguments();
    if (function->isArrayConstructor())
        return;
    // The vector goes in holding the types of the links and is handed to deduce by reference, so
    // what is stored afterwards is the outcome of the resolution. No cached answers exist yet,
    // hence the direct assignment.
    Types arguments = getConnectedInputTypes();
    deduce(function, arguments, &m_returnType, nullptr, false);
    m_parameterTypes = std::move(arguments);
    // When resolution yields no return type, the declared one stands in, so that nodes downstream
    // have something to check against.
    if (!m_returnType.type)
        m_returnType = function->getReturnValue();
}

// Lets go of the cached types and the evaluator in the body, that is, before the remaining members
// and the base class are destroyed.
MDLGraphNodeControllerInstance::~MDLGraphNodeControllerInstance()
{
    m_compatibility.clear();
    m_evaluator.reset();
}

// Gives null for a node with another kind of implementation. If the renderer context or the
// definition is missing, the node still gets a plain instance controller, which can follow its
// path later.
MDLGraphNodeController* MDLGraphNodeControllerInstance::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    const auto* instance = node ? node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>() : nullptr;
    if (!instance)
        return nullptr;
    Ptv::IRay::Context* context = currentIRayContext();
    const auto functions = context ? context->getFunctionDefinitionMgr().lock() : nullptr;
    // The definition has to be looked up before a controller is chosen, because the stored node
    // data look the same for an array constructor and for any other call.
    const auto definition =
        functions ? functions->getFunctionDefinition(Ptv::IRay::toMDLDatabaseName(instance->mdlPath.value())) : nullptr;
    if (definition && definition->isArrayConstructor())
        return MDLGraphNodeControllerArrayConstructor::create(node, graphController);
    return new MDLGraphNodeControllerInstance(node, graphController);
}

// Looked up on each call instead of being kept, so callers test for null each time.
MDLGraphNodeImplementationMDLInstance* MDLGraphNodeControllerInstance::implementation() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    return node ? node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>() : nullptr;
}

// ---- Definition -------------------------------------------------------------------

std::string MDLGraphNodeControllerInstance::getMDLDatabaseName() const
{
    const MDLGraphNodeImplementationMDLInstance* instance = implementation();
    return instance ? Ptv::IRay::toMDLDatabaseName(instance->mdlPath.value()) : std::string();
}

// An empty name, as from a node without an instance implementation, gives null without a search.
Ptv::IRay::Definition::SPtr MDLGraphNodeControllerInstance::getNodeDefinition() const
{
    const std::string name = getMDLDatabaseName();
    return name.empty() ? nullptr : findDefinition(name);
}

// Gives 2 for a function, 1 for any other definition and 0 when none is found. The deduction steps
// go ahead for 2, while canBeRootNode accepts 1 at once.
int MDLGraphNodeControllerInstance::getDefinitionKind() const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    if (std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition))
        return 2;
    return definition ? 1 : 0;
}

// Empty while the path does not resolve, whereas getMDLDatabaseName still gives a name derived
// from the stored path.
std::string MDLGraphNodeControllerInstance::getDefinitionName() const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    return definition ? definition->getName() : std::string();
}

Ptv::IRay::FunctionDefinition::SPtr MDLGraphNodeControllerInstance::getFunctionDefinition() const
{
    return std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(getNodeDefinition());
}

// Gives one entry per declared parameter, null where nothing usable is linked. With three
// parameters and a float source on the second, the result is {null, float, null}, so positions
// match the parameters and resolution can tell open arguments from fixed ones.
std::vector<Ptv::IRay::Type::SPtr> MDLGraphNodeControllerInstance::getConnectedInputTypes() const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    if (!definition)
        return {};
    const std::size_t count = parameterCountOf(*definition);
    Types types(count);
    const auto& inputs = getInputConnectorControllers();
    for (std::size_t i = 0; i < count && i < std::size_t(inputs.size()); ++i) {
        const auto& links = inputs[qsizetype(i)]->getConnectedNodes();
        if (links.isEmpty())
            continue;
        // The first link alone decides the type of an input, even if the connector should list
        // several.
        const Ptv::MVXDataControl::ConnectorController* link = links.front();
        const auto* source = dynamic_cast<const MDLGraphNodeController*>(link->getNodeController());
        if (!source)
            continue;
        // A negative index means the source does not know the link's identifier as an output; its
        // output 0 is asked instead.
        const int index = source->getOutputConnectorIndex(link->getIdentifier());
        types[i] = source->getOutputMDLType(index < 0 ? 0 : index).type;
    }
    return types;
}

// The bounds check also covers the time before a deduction has filled the vector, and array
// constructors, for which the constructor stores no types.
Ptv::IRay::Type::SPtr MDLGraphNodeControllerInstance::getDeducedParameterType(int index) const
{
    if (index < 0 || std::size_t(index) >= m_parameterTypes.size())
        return nullptr;
    return m_parameterTypes[std::size_t(index)];
}

// Creates the evaluator on first use and keeps it. A null result is not kept, so a call made
// before the graph hangs under a root does not spoil later ones.
std::shared_ptr<MDLGraphNodeEvaluator> MDLGraphNodeControllerInstance::getNodeEvaluator() const
{
    if (m_evaluator)
        return m_evaluator;
    const MDLGraphController* graph = getMDLGraphController();
    const Zel::MDLData::Content::MDLGraph* data = graph ? graph->getGraph() : nullptr;
    if (!data || !data->isAttachedToRoot())
        return nullptr;
    const MDLGraphNodeEvaluator::NodeReference reference{MDLGraphNodeEvaluator::ObjectBox(getMDLNode()), {}, {}};
    m_evaluator = createNodeEvaluator(reference, nullptr);
    return m_evaluator;
}

// ---- Deduction ----------------------------------------------------------------------

std::vector<Ptv::IRay::FunctionDefinition::SPtr>
MDLGraphNodeControllerInstance::deduce(const Ptv::IRay::FunctionDefinition::SPtr& definition, Types& argumentTypes,
                                       Ptv::IRay::ReturnValue* returnValue, const Ptv::IRay::Type::SPtr& expected,
                                       bool fieldAccess) const
{
    // An empty result can mean that the context or the definition is missing; the argument types
    // are then untouched. Otherwise they are passed on by reference, and callers carry on with
    // whatever resolution leaves in them.
    std::vector<Ptv::IRay::FunctionDefinition::SPtr> overloads;
    Ptv::IRay::Context* context = currentIRayContext();
    if (!context || !definition)
        return overloads;
    // An expected type takes precedence: when it is given, returnValue is not written. With
    // neither of the two, nothing is resolved and the list stays empty.
    if (expected)
        Ptv::IRay::resolveOverloadsForReturnType(*context, overloads, definition, argumentTypes, expected, fieldAccess);
    else if (returnValue)
        Ptv::IRay::resolveOverloads(*context, overloads, definition, argumentTypes, *returnValue, fieldAccess);
    return overloads;
}

// The two steps belong together: isParameterTypeCompatible derives its cached answers from the
// linked types, so an answer from before the change could be wrong afterwards.
void MDLGraphNodeControllerInstance::storeParameterTypes(Types types)
{
    m_parameterTypes = std::move(types);
    m_compatibility.clear();
}

// Runs after a deduction has written m_returnType. The declared type has to be filled in first,
// since the modifier step does nothing without a type.
void MDLGraphNodeControllerInstance::completeReturnType(const Ptv::IRay::FunctionDefinition& definition)
{
    if (!m_returnType.type)
        m_returnType = definition.getReturnValue();
    updateReturnTypeModifier();
}

// Takes the uniform or varying modifier from the evaluator, as resolution alone does not settle it
// here. Without an evaluator, for instance while the graph is detached, the type stays as deduced.
void MDLGraphNodeControllerInstance::updateReturnTypeModifier()
{
    if (getDefinitionKind() != 2)
        return;
    const std::shared_ptr<MDLGraphNodeEvaluator> evaluator = getNodeEvaluator();
    if (!evaluator || !m_returnType.type)
        return;
    const auto modifier = static_cast<Ptv::IRay::Type::Modifier>(evaluator->getOutputModifier(0));
    // A clone replaces the type instead of a change in place, because nodes that called
    // getOutputMDLType may hold the same object.
    if (m_returnType.type->getModifier() != modifier)
        m_returnType.type =
            m_returnType.type->cloneWithModifier(Ptv::IRay::DataFactory(currentIRayContext()), modifier);
}

// Deduces forward, from the inputs to the output, and may then adapt the stored data within the
// command that sent the message.
void MDLGraphNodeControllerInstance::onNodeMessage(const Ptv::Data::DataMessage& message)
{
    const Ptv::IRay::FunctionDefinition::SPtr definition = getFunctionDefinition();
    if (!definition)
        return;
    // Copies are taken first because deduce writes straight into m_returnType; applyDeduction
    // needs the old values to tell what changed.
    const OutputTypeRecord previousReturn = m_returnType;
    const Types previous = m_parameterTypes;
    Types arguments = getConnectedInputTypes();
    const auto overloads = deduce(definition, arguments, &m_returnType, nullptr, false);
    storeParameterTypes(std::move(arguments));
    completeReturnType(*definition);
    applyDeduction(definition, overloads, previous, previousReturn, message);
}

// Deduces backward: the inputs fed by this node can select the overload. Two float3 inputs ask for
// float3; a float3 and a color input ask for nothing, and the links on the input side decide
// alone.
void MDLGraphNodeControllerInstance::onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message)
{
    const Ptv::IRay::FunctionDefinition::SPtr definition = getFunctionDefinition();
    if (!definition)
        return;
    // The type the inputs fed by the output agree on; none when two differ.
    Ptv::IRay::Type::SPtr expected;
    const auto& outputs = getOutputConnectorControllers();
    if (!outputs.isEmpty()) {
        for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes()) {
            const auto* target = dynamic_cast<const MDLGraphNodeController*>(link->getNodeController());
            const Ptv::IRay::Type::SPtr type = target ? target->getInputMDLType(link->getIdentifier()) : nullptr;
            if (!type)
                continue;
            if (!expected) {
                expected = type;
            } else if (!isSameType(expected, type)) {
                expected.reset();
                // Stopping here matters. After the reset a further link would set the expected
                // type again, so targets float, int, int would wrongly end up agreeing on int.
                break;
            }
        }
    }
    // This record becomes the new return type. It keeps the expected type if an overload for it is
    // found; otherwise the second deduction gets it to write its own result into.
    OutputTypeRecord request = expected ? OutputTypeRecord{expected, m_returnType.annotations} : OutputTypeRecord{};
    const OutputTypeRecord previousReturn = m_returnType;
    const Types previous = m_parameterTypes;
    Types arguments = getConnectedInputTypes();
    std::vector<Ptv::IRay::FunctionDefinition::SPtr> overloads;
    if (expected) {
        overloads = deduce(definition, arguments, nullptr, expected, true);
        // The failed attempt had the vector by reference and may have altered it, so the second
        // one starts afresh from the links.
        if (overloads.empty())
            arguments = getConnectedInputTypes();
    }
    if (overloads.empty())
        overloads = deduce(definition, arguments, &request, nullptr, true);
    storeParameterTypes(std::move(arguments));
    m_returnType = request;
    applyDeduction(definition, overloads, previous, previousReturn, message);
}

// Shared end of both deduction directions. It expects the new types to be in the members already
// and the old ones in the arguments, changes data first and announces afterwards.
void MDLGraphNodeControllerInstance::applyDeduction(const Ptv::IRay::FunctionDefinition::SPtr& definition,
                                                    const std::vector<Ptv::IRay::FunctionDefinition::SPtr>& overloads,
                                                    const Types& previous, const OutputTypeRecord& previousReturn,
                                                    const Ptv::Data::DataMessage& message)
{
    // The current overload stays as long as it is among the candidates, even when another one is
    // listed first. With candidates f(float) and f(int), a node on f(int) is left alone.
    const bool fits = std::any_of(overloads.begin(), overloads.end(), [&definition](const auto& overload) {
        return overload && overload->getName() == definition->getName();
    });
    const bool inputsChanged = typesDiffer(previous, m_parameterTypes);
    const bool outputChanged = !isSameType(previousReturn.type, m_returnType.type);
    // Without a command's context the stored data stay as they are, and the outcome is limited to
    // the deduced types and the announcements.
    if (Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context)) {
        // A generic definition keeps its path and gets operands of the new types; any other one
        // moves to the first candidate when its own signature no longer fits.
        if (m_typeGeneric) {
            if (inputsChanged)
                rebuildArguments(*definition, m_parameterTypes, *context);
        } else if (!fits && !overloads.empty()) {
            switchOverload(overloads.front(), *context);
        }
    }
    if (inputsChanged)
        announceInputTypeChanged();
    if (outputChanged)
        notifyTypeChanged(message);
}

// Moves the node to another overload in a fixed order: make replacements, rename links, exchange
// operands, set the path. Every return of false comes before the first change, so a failure leaves
// the node as it was.
bool MDLGraphNodeControllerInstance::switchOverload(const Ptv::IRay::FunctionDefinition::SPtr& overload,
                                                    Ptv::Data::ModificationContext& context)
{
    MDLGraphNodeImplementationMDLInstance* instance = implementation();
    const Ptv::IRay::FunctionDefinition::SPtr current = getFunctionDefinition();
    Ptv::IRay::Context* renderer = currentIRayContext();
    Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    if (!instance || !current || !overload || !renderer || !node)
        return false;
    const std::size_t newCount = parameterCountOf(*overload);
    const std::size_t oldCount = parameterCountOf(*current);
    // The arguments whose type changes, made before anything is touched.
    std::vector<std::pair<std::size_t, std::unique_ptr<MDLOperandBase>>> replacements;
    const std::size_t operandCount = instance->operands.size();
    for (std::size_t i = 0; i < operandCount && i < newCount && i < oldCount; ++i) {
        const Ptv::IRay::Type::SPtr oldType = declaredParameterType(*current, i);
        const Ptv::IRay::Type::SPtr newType = declaredParameterType(*overload, i);
        // An argument whose type keeps its name keeps its operand and so its value. Going from
        // f(float, int) to f(float, float) replaces the second operand alone.
        if (oldType && newType && oldType->getName() == newType->getName())
            continue;
        std::unique_ptr<MDLOperandBase> argument =
            defaultArgument(*renderer, overload->getParametersController()->getParameterName(i), newType);
        if (!argument)
            return false;
        replacements.emplace_back(i, std::move(argument));
    }
    // Links stay at their positions under the new parameter names.
    const auto& inputs = getInputConnectorControllers();
    // Connector and stored connection are matched by identifier, so both get the new name in the
    // same step; otherwise the link would no longer find its input.
    for (qsizetype i = 0; i < inputs.size() && std::size_t(i) < newCount; ++i) {
        const std::string name = overload->getParametersController()->getParameterName(std::size_t(i));
        const std::string old = inputs[i]->getIdentifier();
        if (old == name)
            continue;
        for (Ptv::MVXData::Content::Connection* connection : node->connections.items()) {
            if (connection->identifier.value() == old) {
                connection->identifier.setValue(context, name);
                break;
            }
        }
        inputs[i]->setIdentifier(name);
    }
    for (auto& [position, argument] : replacements) {
        // Erasing and inserting at the same position leaves the other positions unchanged, so the
        // indices collected earlier stay valid. release() gives up ownership to the operand list.
        instance->operands.eraseObject(context, instance->operands.at(position));
        instance->operands.insert(context, position, argument.release());
    }
    // Set last, because the current definition is found through this path. When onPathChanged
    // responds, the connectors it walks already carry the new names.
    instance->mdlPath.setValue(context, overload->getName());
    return true;
}

// Replaces every operand by the default of its type, so values set before are lost, unlike in
// switchOverload, which keeps arguments of unchanged type.
bool MDLGraphNodeControllerInstance::rebuildArguments(const Ptv::IRay::FunctionDefinition& definition,
                                                      const Types& types, Ptv::Data::ModificationContext& context)
{
    MDLGraphNodeImplementationMDLInstance* instance = implementation();
    Ptv::IRay::Context* renderer = currentIRayContext();
    if (!instance || !renderer)
        return false;
    // Deduced types are used all together or not at all: {float, null} makes both arguments fall
    // back to their declared types. An empty list passes this test, but the index check below then
    // picks the declared types too.
    const bool allKnown = std::all_of(types.begin(), types.end(), [](const auto& type) { return type != nullptr; });
    const std::size_t count = parameterCountOf(definition);
    std::vector<Ptv::Data::BaseObject*> arguments;
    std::vector<std::unique_ptr<MDLOperandBase>> made;
    for (std::size_t i = 0; i < count; ++i) {
        const Ptv::IRay::Type::SPtr type =
            allKnown && i < types.size() ? types[i] : declaredParameterType(definition, i);
        std::unique_ptr<MDLOperandBase> argument =
            defaultArgument(*renderer, definition.getParametersController()->getParameterName(i), type);
        // The old operands are cleared after the last new one exists, so giving up here loses
        // nothing.
        if (!argument)
            return false;
        made.push_back(std::move(argument));
    }
    instance->operands.clear(context);
    for (auto& argument : made)
        instance->operands.pushBack(context, argument.release());
    return true;
}

// Deduces again without a command, so stored data are not touched, and passes a changed return
// type on. The m_updating test turns away a node that is already under way, which also ends the
// walk on a cycle of nodes.
void MDLGraphNodeControllerInstance::updateDeducedTypes()
{
    const Ptv::IRay::FunctionDefinition::SPtr definition = getFunctionDefinition();
    if (!definition || m_updating)
        return;
    // The node is being updated until the instances downstream are: the
    // announcements may close the graph, so the flag is reset only while
    // this controller lives, also when a step throws.
    const Ptv::Core::LifeGuard alive(this);
    m_updating = true;
    // Turns true once the downstream walk has taken over resetting m_updating; the scope guard
    // then leaves the flag alone.
    bool handedOn = false;
    const auto done = qScopeGuard([this, &alive, &handedOn] {
        if (alive && !handedOn)
            m_updating = false;
    });
    const OutputTypeRecord previousReturn = m_returnType;
    const Types previous = m_parameterTypes;
    Types arguments = getConnectedInputTypes();
    deduce(definition, arguments, &m_returnType, nullptr, false);
    storeParameterTypes(std::move(arguments));
    completeReturnType(*definition);
    if (typesDiffer(previous, m_parameterTypes)) {
        announceInputTypeChanged();
        // A slot of the announcement may have destroyed this controller, so no member may be read
        // before this test.
        if (!alive)
            return;
    }
    // An unchanged return type ends the chain here, as nodes downstream would deduce from the same
    // input as before.
    if (!isSameType(previousReturn.type, m_returnType.type)) {
        // Has to be set before the call, because the flag must stay up for as long as the frame
        // waits on the stack, which can be longer than this function runs.
        handedOn = true;
        const QPointer<MDLGraphNodeControllerInstance> self(this);
        const auto release = [self] {
            if (self)
                self->m_updating = false;
        };
        updateDownstreamDeducedTypes(
            [self, release] {
                // No test of self is needed here, since the walk checks the frame's owner right
                // before it runs this callback. The slots may end the controller, though, so
                // release tests again.
                Q_EMIT self->outputTypeChanged();
                release();
            },
            release);
    }
}

namespace {

/// One instance whose downstream instances deduce their types again: the
/// next of them to take, and what the instance does once they all have.
struct DeductionFrame
{
    // Weak, because a slot run during the walk can destroy the controller while its frame is still
    // on the stack.
    QPointer<MDLGraphNodeControllerInstance> owner;
    std::vector<QPointer<MDLGraphNodeControllerInstance>> targets;
    std::size_t next = 0;
    // Run after the last target has been handled, with the frame already off the stack.
    std::function<void()> then;
    // Run in place of the normal callback when an exception cuts the walk short, so that the owner
    // does not stay marked as updating.
    std::function<void()> abandon;
};

/// The deductions passed downstream on this thread: a stack of the
/// instances under way instead of a call per instance, so that a chain of
/// instances as long as the graph costs no stack of its own.
struct DeductionWalk
{
    // Set by the outermost call, whose loop works off the stack; calls made meanwhile add a frame
    // and return.
    bool running = false;
    std::vector<DeductionFrame> stack;
};

DeductionWalk& deductionWalk()
{
    static thread_local DeductionWalk walk;
    return walk;
}

} // namespace

// Works depth first. In a chain A, B, C where each type changes, the loop for A updates B, which
// pushes a frame, then C, which pushes another. The frames finish as C, B, A, so the farthest node
// emits outputTypeChanged first. The outermost call returns when the stack is empty.
void MDLGraphNodeControllerInstance::updateDownstreamDeducedTypes(std::function<void()> then,
                                                                  std::function<void()> abandon)
{
    // The nodes downstream, held weakly: each one announces its types.
    std::vector<QPointer<MDLGraphNodeControllerInstance>> targets;
    const auto& outputs = getOutputConnectorControllers();
    if (!outputs.isEmpty()) {
        for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes()) {
            // Nodes of other kinds deduce nothing and drop out by the cast; a node linked to
            // itself is left out because it is the one being updated.
            auto* target = dynamic_cast<MDLGraphNodeControllerInstance*>(link->getNodeController());
            if (target && target != this)
                targets.emplace_back(target);
        }
    }
    DeductionWalk& walk = deductionWalk();
    walk.stack.push_back({QPointer<MDLGraphNodeControllerInstance>(this), std::move(targets), 0, std::move(then),
                          std::move(abandon)});
    // A walk under way takes the new frame in turn.
    if (walk.running)
        return;
    walk.running = true;
    // Stack and flag are reset before the callbacks run, so the next walk on this thread starts
    // from a clean state. After a normal end the stack is empty and nothing is called.
    const auto end = qScopeGuard([&walk] {
        // Frames left by a step that threw are let go.
        std::vector<DeductionFrame> left = std::move(walk.stack);
        walk.stack.clear();
        walk.running = false;
        for (DeductionFrame& frame : left) {
            if (frame.owner && frame.abandon)
                frame.abandon();
        }
    });
    while (!walk.stack.empty()) {
        DeductionFrame& top = walk.stack.back();
        // An instance ended by a slot of the announcements stops there.
        if (!top.owner) {
            // Neither callback is run: both serve the owner, which no longer exists.
            walk.stack.pop_back();
            continue;
        }
        if (top.next < top.targets.size()) {
            // The pointer is copied and the index advanced before the call, since a pushed frame
            // can move the stack's storage and leave the reference dangling.
            const QPointer<MDLGraphNodeControllerInstance> target = top.targets[top.next++];
            // May push a frame: `top` is not used after this.
            if (target && target->getDefinitionKind() == 2)
                target->updateDeducedTypes();
            continue;
        }
        // The callback is taken out and the frame popped before it runs. Its slots may push new
        // frames, and a pop afterwards would remove one of those instead.
        const std::function<void()> then = std::move(top.then);
        walk.stack.pop_back();
        if (then)
            then();
    }
}

// The constructor deduces silently; this run compares against its result, announces differences
// and passes them downstream.
void MDLGraphNodeControllerInstance::onGraphControllerInitialized()
{
    if (getDefinitionKind() == 2)
        updateDeducedTypes();
}

// Renames connectors in place, so the connector objects and their positions survive a change of
// path. With an unresolved path the count is 0 and no name changes, but mdlPathChanged is emitted
// all the same.
void MDLGraphNodeControllerInstance::onPathChanged()
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    const std::size_t count = definition ? parameterCountOf(*definition) : 0;
    const auto& inputs = getInputConnectorControllers();
    for (qsizetype i = 0; i < inputs.size() && std::size_t(i) < count; ++i) {
        const std::string name = definition->getParametersController()->getParameterName(std::size_t(i));
        if (inputs[i]->getIdentifier() != name)
            inputs[i]->setIdentifier(name);
    }
    Q_EMIT mdlPathChanged();
}

// ---- Node-controller questions ----------------------------------------------------

QString MDLGraphNodeControllerInstance::getIdentifier() const
{
    // Drops the signature and turns underscores into blanks, so a simple name blend_colors reads
    // "blend colors".
    std::string name = Ptv::IRay::getSimpleNameWithoutSignature(getMDLDatabaseName());
    std::replace(name.begin(), name.end(), '_', ' ');
    return QString::fromStdString(name);
}

// Puts the database name first and the annotation text after a line break tag, so the result is
// meant for rich text. Without a description the name stands alone.
QString MDLGraphNodeControllerInstance::getDescription() const
{
    const QString name = QString::fromStdString(getMDLDatabaseName());
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    std::string text;
    if (definition && definition->getAnnotationsController())
        definition->getAnnotationsController()->getDescription(text);
    return text.empty() ? name : name + QStringLiteral("<br>") + QString::fromStdString(text);
}

// A definition that is not a function qualifies at once. A function does when its deduced return
// type has the name of the predefined material struct, so the answer can change with the links.
bool MDLGraphNodeControllerInstance::canBeRootNode() const
{
    const int kind = getDefinitionKind();
    if (kind == 1)
        return true;
    Ptv::IRay::Context* context = currentIRayContext();
    if (kind != 2 || !context || !m_returnType.type)
        return false;
    const auto material = Ptv::IRay::getPredefinedStructType(*context, Ptv::IRay::MDLTypeStruct::Material,
                                                             Ptv::IRay::Type::None);
    return material && material->getName() == m_returnType.type->getName();
}

// The label is left as the caller passed it. So is the description when the parameter is unknown
// or has no annotations.
void MDLGraphNodeControllerInstance::getInputLabelAndDescription(const std::string& identifier, QString&,
                                                                 QString& description) const
{
    const std::shared_ptr<Ptv::IRay::Parameter> parameter = getDefinitionParameter(identifier);
    if (!parameter || !parameter->getAnnotations())
        return;
    std::string text;
    parameter->getAnnotations()->getDescription(text);
    description = QString::fromStdString(text);
}

// Takes the value from the evaluator's instance of the node, not from the general default of the
// type that new operands get.
void MDLGraphNodeControllerInstance::resetParameterValue(const std::string& identifier)
{
    const std::shared_ptr<MDLGraphNodeEvaluator> evaluator = getNodeEvaluator();
    const auto instance = evaluator ? evaluator->getNodeInstance(std::string()) : nullptr;
    Ptv::IRay::Data::SPtr value;
    if (!instance || !instance->getArgument(identifier, value) || !value)
        return;
    const auto parameter = getParametersController()->getParameter(identifier);
    if (!parameter)
        return;
    // Opened after the last check, so a call that finds nothing to reset starts no command group.
    const Ptv::Core::CommandGroupBlock group(QStringLiteral("Reset MDL parameter value"));
    parameter->setValue(value, true, nullptr);
}

// A function answers with the deduced type and its modifier, any other definition with the
// declared one. The index plays no part, as the node has a single output.
MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerInstance::getOutputMDLType(int) const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    if (std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition))
        return m_returnType;
    return definition ? definition->getReturnValue() : OutputTypeRecord{};
}

// Tries the type in place among the current links and asks whether resolution keeps an equivalent
// one there; failing that, whether it can be assigned to the declared type. For links {float,
// null} and an int offered at index 1, the trial is {float, int}.
bool MDLGraphNodeControllerInstance::isParameterTypeCompatible(int parameterIndex,
                                                               const Ptv::IRay::Type::SPtr& type) const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    if (!definition || parameterIndex < 0 || std::size_t(parameterIndex) >= parameterCountOf(*definition))
        return false;
    // A source without a type is accepted at any valid index. This comes before the cache, whose
    // key needs the type's name.
    if (!type)
        return true;
    // The key leaves out the types of the other links, although they affect the answer. That holds
    // because storeParameterTypes empties the cache with each new deduction.
    const CacheKey key{parameterIndex, type->getName().str()};
    if (const auto found = m_compatibility.find(key); found != m_compatibility.end())
        return found->second;
    bool compatible = false;
    if (Ptv::IRay::Context* context = currentIRayContext()) {
        if (const auto function = std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition)) {
            Types arguments = getConnectedInputTypes();
            if (std::size_t(parameterIndex) < arguments.size()) {
                arguments[std::size_t(parameterIndex)] = type;
                // Its content is not used, but deduce resolves nothing unless it gets a return
                // record or an expected type.
                OutputTypeRecord ignored;
                deduce(function, arguments, &ignored, nullptr, false);
                const Ptv::IRay::Type::SPtr& deduced = arguments[std::size_t(parameterIndex)];
                compatible = deduced && Ptv::IRay::isTypeEquivalent(*context, type, deduced);
            }
        }
        if (!compatible)
            compatible = Ptv::IRay::isTypeAssignable(*context, type,
                                                     declaredParameterType(*definition, std::size_t(parameterIndex)));
    }
    m_compatibility.emplace(key, compatible);
    return compatible;
}

// Parameters of the definition come first: deduced types for a function, which can be null, and
// declared types otherwise.
Ptv::IRay::Type::SPtr MDLGraphNodeControllerInstance::getInputMDLType(const std::string& identifier) const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    const auto& parameters = definition ? definition->getParametersController() : nullptr;
    const std::int32_t index = parameters ? parameters->getParameterIndex(identifier) : -1;
    if (index >= 0) {
        if (std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition))
            return getDeducedParameterType(index);
        return parameters->getParameterType(std::size_t(index));
    }
    // Names the definition does not list may belong to a member or item inside an argument, so the
    // node's own parameters are searched, skipping those without an operand.
    for (const auto& parameter : getParametersController()->getParameters()) {
        if (!parameter->getOperand())
            continue;
        if (parameter->getName() == identifier)
            return parameter->getType();
        if (const auto nested = parameter->findDescendantParameter(identifier))
            return nested->getType();
    }
    return nullptr;
}

// Looks among the definition's parameters, which carry the annotations, and not among the node's
// own, which carry the operands.
std::shared_ptr<Ptv::IRay::Parameter> MDLGraphNodeControllerInstance::getDefinitionParameter(
    const std::string& identifier) const
{
    const Ptv::IRay::Definition::SPtr definition = getNodeDefinition();
    const auto& parameters = definition ? definition->getParametersController() : nullptr;
    return parameters ? parameters->getParameter(identifier) : nullptr;
}

} // namespace Zel::MDLDataControl
