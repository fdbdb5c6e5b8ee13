/*
 * Builds the data records behind new MDL nodes: an atomic kind, a constant, an instance of a
 * definition, or an instance of an MDL or compositing graph. Operands are made from renderer data
 * by createOperandFromData or cloned from the operands of an existing graph's inputs. The records
 * are filled through the setters without history and handed back as bare pointers. For definitions
 * and MDL graphs, the inputs are first scanned for a resource or material type, and that single
 * flag then goes into isVisibleByDefault for each operand, so the scan has to come before the
 * first operand is made.
 */
#include "mdldatacontrol/MDLNodeImplementations.h"

#include <unordered_set>

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionCall.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/ParameterTable.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLTypeReference.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/TypeMgr.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParameterValues.h"
#include "mdldatacontrol/SyncMDLMvxInstance.h"
#include "moduledatacontrol/ParameterIdentifiers.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

// The lookup needs the full signature with the parameter list. The bool is argument 0 and can be
// false, which closes a parameter whose type alone would take links.
const char* const VisibleByDefaultSignature = "::ptv::base::annotations::visible_by_default(bool)";

/// The parameter table an instance of the definition starts from: that of
/// the call the value stands for, else of a fresh instance of the
/// definition (none for the array constructor), else the definition's own.
/// The instance or call read from is held with it: its arguments go with it.
struct InstanceTable
{
    // Null when no source gave a table; the caller tests this member, not the two holders below.
    std::shared_ptr<Ptv::IRay::ParametersController> parameters;
    std::shared_ptr<Ptv::IRay::FunctionCall> call;
    std::shared_ptr<Ptv::IRay::DefinitionInstance> instance;
};

// Tries the sources in turn and returns at the first one that yields a table. A value that is not
// a call, null included, goes straight to the definition.
InstanceTable instanceParameterTable(Ptv::IRay::Context& context, const std::string& definitionName,
                                     const Ptv::IRay::Data::SPtr& value)
{
    InstanceTable table;
    Ptv::IRay::Context* current = &context;
    if (const auto call = std::dynamic_pointer_cast<Ptv::IRay::MDLCall>(value)) {
        table.call = call->createFunctionCall(context);
        table.parameters = table.call ? table.call->getParametersController() : nullptr;
        if (table.parameters)
            return table;
    }
    // A call that gave no table ends up here too and is then treated like a plain value. An
    // unknown definition gives an empty result, which also drops such a call.
    const Ptv::IRay::Definition::SPtr definition = findDefinition(definitionName);
    if (!definition)
        return {};
    const auto function = std::dynamic_pointer_cast<Ptv::IRay::FunctionDefinition>(definition);
    // A definition that is not a function fails the cast and is still instanced; only a function
    // that is the array constructor skips this step.
    if (!function || !function->isArrayConstructor()) {
        table.instance = Ptv::IRay::DefinitionInstance::create(current, definition);
        table.parameters = table.instance ? table.instance->getParametersController() : nullptr;
        if (table.parameters)
            return table;
    }
    table.parameters = definition->getParametersController();
    return table;
}

/// A new operand of the same class as the source, holding a copy of it.
std::unique_ptr<MDLOperandBase> copyOperand(const MDLOperandBase& source)
{
    // The new operand must have the class of the source before the content is cloned into it.
    // Another operand class leaves the copy null and ends in the null return below.
    std::unique_ptr<MDLOperandBase> copy;
    if (dynamic_cast<const MDLOperandValue*>(&source))
        copy = std::make_unique<MDLOperandValue>();
    else if (dynamic_cast<const MDLOperandStruct*>(&source))
        copy = std::make_unique<MDLOperandStruct>();
    else if (dynamic_cast<const MDLOperandArray*>(&source))
        copy = std::make_unique<MDLOperandArray>();
    // The box takes a non-const pointer, hence the cast. When cloning fails, the unique pointer
    // frees the partly filled copy.
    if (!copy || !Ptv::MVXDataControl::DataTools::cloneThroughXml(
                     Ptv::MVXDataControl::DataTools::ObjectBox(const_cast<MDLOperandBase*>(&source)), *copy))
        return nullptr;
    return copy;
}

// The result belongs to nobody until it is pushed into a parameter list, so a caller has to store
// it or delete it.
Zel::MDLData::Content::Parameter* newParameter(const std::string& name, Ptv::Data::BaseObject* value)
{
    auto* parameter = new Zel::MDLData::Content::Parameter();
    parameter->name.setValueNoHistory(name);
    parameter->value.setNoHistory(value);
    return parameter;
}

// Value is the record class and has to be named by the caller, while Vector is deduced: a
// ValueInt2 takes a Vec of two ints.
template <typename Value, typename Vector>
Ptv::Data::BaseObject* storedValue(const Vector& vector)
{
    auto* value = new Value();
    value->setValueNoHistory(vector);
    return value;
}

} // namespace

Ptv::Data::BaseObject* createAtomicImplementation(int kind)
{
    if (kind == 0)
        return new Zel::MDLData::Content::MDLGraphNodeImplementationSelector();
    if (kind == 5)
        return new Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough();
    return nullptr;
}

Zel::MDLData::Content::MDLGraphNodeImplementationConstant*
createConstantImplementation(const std::string& typeName, const std::string& operandName,
                             const Ptv::IRay::Data::SPtr& value)
{
    // The type name is used only when no value is given; otherwise the value alone decides the
    // operand's type.
    Ptv::IRay::Data::SPtr initial = value;
    if (!initial) {
        Ptv::IRay::Context* context = currentIRayContext();
        const auto types = context ? context->getTypeMgr().lock() : nullptr;
        // Without a renderer context or a type of that name, initial stays null and no default
        // value is made.
        const Ptv::IRay::Type::SPtr type = types ? findTypeQuietly(*context, typeName) : nullptr;
        initial = type ? Ptv::IRay::DataFactory(context).createData(type) : nullptr;
    }
    std::unique_ptr<MDLOperandBase> operand = createOperandFromData(operandName, initial, false);
    if (!operand)
        return nullptr;
    // Allocated only once the operand exists, so the early return above has nothing to free. The
    // release below passes the operand to the list.
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(operand.release());
    constant->typeModifier.setValueNoHistory(2);
    constant->isExposed.setValueNoHistory(false);
    return constant;
}

Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance*
createInstanceImplementation(const std::string& definitionName, const Ptv::IRay::Data::SPtr& value)
{
    Ptv::IRay::Context* context = currentIRayContext();
    // This has to stay alive for the whole function: table is a reference into it, and the
    // arguments read in the loop belong to the call or instance it holds.
    const InstanceTable held = context ? instanceParameterTable(*context, definitionName, value) : InstanceTable();
    const auto& table = held.parameters;
    const auto parameters = table ? table->getParameters() : nullptr;
    if (!parameters)
        return nullptr;
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance();
    instance->mdlPath.setValueNoHistory(definitionName);
    // Computed once over the whole table, since one resource parameter changes the answer for its
    // neighbours. With a texture, a float and a colour, the texture and the colour take links and
    // the float does not; without the texture, the float does too.
    const bool resourceOrMaterial = hasResourceOrMaterialParameter(*table);
    for (const Ptv::IRay::Parameter::SPtr& parameter : *parameters) {
        Ptv::IRay::Data::SPtr argument;
        // Arguments are found by name, not by position. A parameter without an argument gets no
        // operand, so the instance can have fewer operands than the definition has parameters.
        if (!parameter || !table->getArgument(parameter->getName(), argument) || !argument)
            continue;
        if (auto operand = createOperandFromData(parameter->getName(), argument,
                                                 isVisibleByDefault(*parameter, resourceOrMaterial)))
            instance->operands.pushBackNoHistory(operand.release());
    }
    return instance;
}

Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance*
createMDLGraphInstanceImplementation(const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>& graph)
{
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance();
    Zel::MDLData::Content::MDLGraph* data = graph.get();
    if (!data || !data->isAttachedToRoot())
        return instance;
    // The URL is taken only from attached data, as the test above ensures. From here on the
    // instance has its path, even when no controller is found and the operands stay empty.
    instance->path.setValueNoHistory(Ptv::MVXDataControl::UrlTools::getObjectUrl(data).toStdString());
    MDLGraphController* controller = MDLGraphController::getController(graph);
    if (!controller)
        return instance;
    // Only inputs that are constant nodes count. They are gathered first because the flag below
    // depends on all of them, while the operands are made one at a time.
    std::vector<const MDLGraphNodeControllerConstant*> inputs;
    for (const auto& record : controller->getInputsListener().graphIOs()) {
        if (const auto* constant = dynamic_cast<const MDLGraphNodeControllerConstant*>(record.nodeController))
            inputs.push_back(constant);
    }
    bool resourceOrMaterial = false;
    for (const MDLGraphNodeControllerConstant* input : inputs)
        resourceOrMaterial = resourceOrMaterial || isResourceOrMaterialType(input->getOutputMDLType(0).type);
    for (const MDLGraphNodeControllerConstant* input : inputs) {
        const auto parameter = input->getParameterController();
        const MDLOperandBase* source = parameter ? parameter->getOperand().get() : nullptr;
        std::unique_ptr<MDLOperandBase> copy = source ? copyOperand(*source) : nullptr;
        if (!copy)
            continue;
        // The clone brings the source operand's metadata along, so both flags are set afterwards;
        // setting them before the clone would lose them.
        copy->metaData.acceptConnection.setValueNoHistory(isVisibleByDefault(*input, resourceOrMaterial));
        copy->metaData.isDefaultValue.setValueNoHistory(true);
        instance->operands.pushBackNoHistory(copy.release());
    }
    return instance;
}

Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance*
createMVXGraphInstanceImplementation(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& graph)
{
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance();
    Ptv::MVXData::Content::Graph* data = graph.get();
    if (!data || !data->isAttachedToRoot())
        return instance;
    instance->path.setValueNoHistory(Ptv::MVXDataControl::UrlTools::getObjectUrl(data).toStdString());
    std::unordered_set<std::uint32_t> bridgingUids;
    for (const Ptv::MVXData::Content::GraphOutput* output : data->graphOutputs.items()) {
        // The predicate answers true for a uid already in use, which makes it unfit for a new
        // bridging. The set is local, so uids are unique among the output bridgings of this
        // instance only.
        const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw(
            [&bridgingUids](std::uint32_t candidate) { return bridgingUids.count(candidate) != 0; });
        bridgingUids.insert(uid);
        auto* bridging = new Ptv::MVXData::Content::OutputBridging();
        bridging->uid.setValueNoHistory(uid);
        bridging->identifier.setValueNoHistory(output->identifier.value());
        instance->outputBridgings.pushBackNoHistory(bridging);
    }
    // The new instance has no input bridging yet: every local identifier
    // is drawn from the uids drawn before it.
    Zel::ModuleDataControl::ParameterIdentifiers localIdentifiers({});
    // The parameter inputs are walked twice, split by isConnectable: connectable ones become
    // bridgings here, the others become parameters in the last loop. No input lands in both lists.
    for (const Ptv::MVXData::Content::ParamInput* input : data->paramInputs.items()) {
        if (!input->isConnectable.value())
            continue;
        auto* bridging = new Zel::MDLData::Content::InputBridging();
        bridging->localIdentifier.setValueNoHistory(localIdentifiers.draw());
        bridging->identifier.setValueNoHistory(input->identifier.value());
        instance->inputBridgings.pushBackNoHistory(bridging);
    }
    // The shared base parameters go in first, and the three added below follow them in the same
    // list.
    Behavior::SyncMDLMvxInstance::addCommonParameters(instance, nullptr);
    instance->mvxCommonParameters.pushBackNoHistory(
        newParameter("$outputsize", storedValue<Zel::MDLData::Content::ValueInt2>(Ptv::Data::Vec<int, 2>(9, 9))));
    instance->mvxCommonParameters.pushBackNoHistory(newParameter(
        "$pixelsize", storedValue<Zel::MDLData::Content::ValueFloat2>(Ptv::Data::Vec<float, 2>(1.0F, 1.0F))));
    instance->mvxCommonParameters.pushBackNoHistory(
        newParameter("$randomseed", storedValue<Zel::MDLData::Content::ValueInt1>(Ptv::Data::Vec<int, 1>(0))));
    for (const Ptv::MVXData::Content::ParamInput* input : data->paramInputs.items()) {
        if (input->isConnectable.value())
            continue;
        Ptv::Data::BaseObject* value = parameterValueOfInput(*input);
        // An input whose value has no stored form is left out instead of getting an empty
        // parameter.
        if (!value)
            continue;
        Zel::MDLData::Content::Parameter* parameter = newParameter(input->identifier.value(), value);
        // Marks the value as the graph's own default and not one set on this instance.
        parameter->isDefaultValue.setValueNoHistory(true);
        instance->mvxParameters.pushBackNoHistory(parameter);
    }
    return instance;
}

// A null type fails both casts and gives false. The material structure is told by its predefined
// kind and not by its name, so other structs do not count.
bool isResourceOrMaterialType(const Ptv::IRay::Type::SPtr& type)
{
    if (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeReference>(type))
        return true;
    const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(type);
    return structure && structure->getPredefinedKind() == Ptv::IRay::MDLTypeStruct::Material;
}

// Stops at the first match; a table without a parameter list counts as having none.
bool hasResourceOrMaterialParameter(const Ptv::IRay::ParametersController& parameters)
{
    const auto table = parameters.getParameters();
    if (!table)
        return false;
    for (const Ptv::IRay::Parameter::SPtr& parameter : *table) {
        if (parameter && isResourceOrMaterialType(parameter->getType()))
            return true;
    }
    return false;
}

bool isVisibleByDefault(const Ptv::IRay::Type::SPtr& type, bool resourceOrMaterial)
{
    // Tested first, so a colour takes links even beside a texture, where the next test would
    // refuse it.
    if (type && type->getName().str() == "mdl::color")
        return true;
    if (resourceOrMaterial)
        return isResourceOrMaterialType(type);
    // Reached only without resources or materials around. A null type is no string and so gives
    // true here, whereas the branch above gives false for it.
    return !std::dynamic_pointer_cast<Ptv::IRay::MDLTypeString>(type);
}

bool isVisibleByDefault(const Ptv::IRay::Parameter& parameter, bool resourceOrMaterial)
{
    // Annotations outrank the type, and hidden outranks visible by default: a parameter marked
    // with both takes no links. A string marked visible with true does take them, although its
    // type alone would not.
    if (const Ptv::IRay::AnnotationsController::SPtr& annotations = parameter.getAnnotations()) {
        bool hidden = false;
        // The call reports whether it could answer, and the answer itself is in hidden; both must
        // be true.
        if (annotations->isHidden(hidden) && hidden)
            return false;
        if (const auto visible = std::dynamic_pointer_cast<Ptv::IRay::MDLBoolean>(
                annotations->getAnnotationArgument(VisibleByDefaultSignature, 0u)))
            return visible->getValue();
    }
    return isVisibleByDefault(parameter.getType(), resourceOrMaterial);
}

// Follows the same order as the parameter overload, but reads the annotations from the node's
// controllers. A node that is not a constant is judged by the type of its first output alone.
bool isVisibleByDefault(const MDLGraphNodeController& node, bool resourceOrMaterial)
{
    if (const auto* constant = dynamic_cast<const MDLGraphNodeControllerConstant*>(&node)) {
        if (const auto& annotations = constant->getAnnotationListController()) {
            if (annotations->isHidden())
                return false;
            if (const auto annotation = annotations->getVisibleByDefaultAnnotation()) {
                // An annotation whose value is not a boolean is passed over, and the type decides
                // below.
                if (const auto visible = std::dynamic_pointer_cast<Ptv::IRay::MDLBoolean>(annotation->getValue()))
                    return visible->getValue();
            }
        }
    }
    return isVisibleByDefault(node.getOutputMDLType(0).type, resourceOrMaterial);
}

} // namespace Zel::MDLDataControl
