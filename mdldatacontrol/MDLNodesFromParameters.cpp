/*
 * Turns a parameter of a node into a node of its own that feeds that parameter.
 * makeNodeFromParameter picks a definition, adds and places the node, and lets
 * initNodeFromParameter fill it by its class: a constant, an array constructor with one constant
 * per item, or a struct constructor. The node must be placed before it is filled, because array
 * items are laid out from its position. The link to the owner comes last, after filling has
 * succeeded; on failure the nodes added meanwhile are removed again.
 */
#include "mdldatacontrol/MDLNodesFromParameters.h"

#include <unordered_set>

#include <QCoreApplication>

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/RendererTypes.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "mdldatacontrol/MDLArrayParameterController.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

namespace {

/// The name of the definition the node for a parameter of the type
/// instances (or of the type of its constant): the array constructor for a
/// deferred-size array, the struct's constructor for a struct, the type
/// itself otherwise; empty for a call type or a struct without constructor.
std::string definitionNameForType(const Ptv::IRay::Type::SPtr& type)
{
    // The type is dereferenced in the last line, so the caller has to rule out null. Without a
    // function manager, deferred-size arrays and structs give an empty name.
    Ptv::IRay::Context* context = currentIRayContext();
    const auto functions = context ? context->getFunctionDefinitionMgr().lock() : nullptr;
    // Only a deferred-size array uses the constructor; an array of fixed size goes on to the last
    // line and is named by its type.
    if (const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(type); array && array->isDeferredSize()) {
        const auto constructor = functions ? functions->getArrayConstructorDefinition() : nullptr;
        return constructor ? constructor->getName() : std::string();
    }
    if (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(type)) {
        std::vector<Ptv::IRay::FunctionDefinition::SPtr> constructors;
        // The type name, stripped of any signature and put in database form, is used to collect
        // the constructor overloads, and the first one found is taken. Its arguments may not match
        // the struct's members; initStructConstructor checks that later.
        if (functions)
            functions->appendFunctionDefinitions(
                constructors, Ptv::IRay::toMDLDatabaseName(Ptv::IRay::getNameWithoutSignature(type->getName().str())));
        return constructors.empty() || !constructors.front() ? std::string() : constructors.front()->getName();
    }
    if (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeCall>(type))
        return {};
    return type->getName().str();
}

// Uses the first output only. A source without outputs or a null input makes no link and reports
// nothing.
void linkInto(MDLGraphNodeController& source, Ptv::MVXDataControl::InputConnectorController* input)
{
    const auto& outputs = source.getOutputConnectorControllers();
    if (!outputs.isEmpty() && input)
        Ptv::MVXDataControl::GraphController::createLink(outputs.front(), input);
}

/// The constant takes the descriptive annotations of the definition's
/// parameter.
void copyDefinitionAnnotations(const Ptv::IRay::AnnotationsController& source, MDLAnnotationListController& target)
{
    // Reused for several annotations, so it may be read only right after a getter that returned
    // true.
    std::string text;
    if (source.getDescription(text)) {
        if (const auto annotation = target.getOrCreateDescriptionAnnotation())
            annotation->setValue(Ptv::IRay::MDLString::create(text));
    }
    if (source.getDisplayName(text)) {
        if (const auto annotation = target.getOrCreateDisplayNameAnnotation())
            annotation->setValue(Ptv::IRay::MDLString::create(text));
    }
    std::vector<std::string> groups;
    if (source.getInGroup(groups)) {
        if (const auto annotation = target.getOrCreateInGroupAnnotation()) {
            const auto& parameters = annotation->getParameters();
            // At most three group levels are written, and missing ones are cleared: a single group
            // "A" gives "A", "" and "", so no older subgroup stays behind.
            for (std::size_t i = 0; i < 3 && i < parameters.size(); ++i)
                parameters[i]->setValue(Ptv::IRay::MDLString::create(i < groups.size() ? groups[i] : std::string()),
                                        false);
        }
    }
    Ptv::IRay::Data::SPtr min;
    Ptv::IRay::Data::SPtr max;
    if (source.getSoftRange(min, max))
        target.setRange(false, min, max);
    // Cleared so that soft bounds cannot carry over into the hard range.
    min.reset();
    max.reset();
    if (source.getHardRange(min, max))
        target.setRange(true, min, max);
    if (source.getUsage(text))
        target.setSamplerUsage(text);
    const Ptv::IRay::Data::SPtr gamma =
        source.getAnnotationArgument("::ptv::base::annotations::gamma_type(::tex::gamma_mode)", 0u);
    // Unlike the texts above, gamma is set through an annotation that is looked up and not
    // requested with a create call; when the lookup gives none, the value is not copied.
    if (const auto annotation = gamma ? target.getGammaTypeAnnotation() : nullptr)
        annotation->setValue(gamma);
}

/// The constant takes the annotations of the instanced graph's constant.
void copyConstantAnnotations(const MDLAnnotationListController& source, MDLAnnotationListController& target)
{
    // Each value is copied only if its annotation exists on the source. A missing one leaves the
    // target as it is, instead of adding an empty annotation.
    if (source.getDescriptionAnnotation())
        target.setDescription(source.getDescription());
    if (source.getDisplayNameAnnotation())
        target.setDisplayName(source.getDisplayName());
    if (source.getInGroupAnnotation())
        target.setInGroup(source.getInGroup());
    copyRangeAnnotation(true, source, target);
    copyRangeAnnotation(false, source, target);
    if (source.getSamplerUsageAnnotation())
        target.setSamplerUsage(source.getSamplerUsage());
    if (source.getGammaTypeAnnotation())
        target.setGammaType(source.getGammaType());
}

bool initConstant(const MDLParameterController& parameter, MDLGraphNodeControllerConstant& constant)
{
    const Ptv::IRay::Type::SPtr type = parameter.getType();
    // Checked before anything is changed, so a constant of the wrong type is refused untouched.
    if (!isSameType(constant.getOutputMDLType(0).type, type))
        return false;
    if (const auto value = constant.getParameterController())
        value->setValue(parameter.getValue(), false, nullptr);
    constant.setParameterName(parameter.getName());
    const MDLGraphNodeController* owner = parameter.getNodeController();
    const auto& annotations = constant.getAnnotationListController();
    // The annotations are an extra: once the value and the name are taken, the result is true even
    // without them.
    if (!owner || !annotations)
        return true;
    // The owner's definition comes first. Only when it has no parameter of that name is the
    // constant inside the instanced graph asked.
    if (const auto definition = owner->getDefinitionParameter(parameter.getName())) {
        if (const auto& source = definition->getAnnotations())
            copyDefinitionAnnotations(*source, *annotations);
        return true;
    }
    if (const MDLGraphNodeControllerConstant* instanced = owner->findInstancedConstantNode(parameter.getName())) {
        if (const auto& source = instanced->getAnnotationListController())
            copyConstantAnnotations(*source, *annotations);
    }
    return true;
}

bool initArrayConstructor(const MDLArrayParameterController& parameter, MDLGraphNodeControllerArrayConstructor& array)
{
    const std::vector<MDLParameterController::SPtr> items = parameter.getChildren();
    // An empty array is a success: the constructor stays without links.
    if (items.empty())
        return true;
    MDLGraphController* graph = array.getMDLGraphController();
    const Ptv::IRay::Type::SPtr elementType = parameter.getItemType();
    if (!graph || !elementType)
        return false;
    const auto& inputs = array.getInputConnectorControllers();
    if (inputs.isEmpty())
        return false;
    const QPointF origin = array.getPosition();
    // Half the count is cut to a whole number of rows, 200 apart. Three items give 1.5, cut to 1,
    // so they sit at -200, 0 and +200 from the array node; four items start at -400 and end at
    // +200.
    const float half = float(items.size()) * 0.5F;
    double y = origin.y() - double(int(half)) * 200.0;
    // The first item takes the free input, the last one now; each link
    // adds the next.
    int input = int(inputs.size()) - 1;
    for (const MDLParameterController::SPtr& item : items) {
        auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(
            graph->addDefinitionNode(elementType->getName().str(), item->getValue()));
        // An element type whose node is not a constant makes the whole array fail. Items added
        // before that stay in the graph until makeNodeFromParameter removes them.
        if (!constant)
            return false;
        // Read again for every item, because the previous link has added an input that an earlier
        // count would not include.
        const auto& current = array.getInputConnectorControllers();
        linkInto(*constant, input < current.size() ? current[input] : nullptr);
        constant->setPosition(QPointF(origin.x() - 200.0, y));
        constant->setDepth(array.getDepth());
        y += 200.0;
        ++input;
    }
    return true;
}

/// Whether the instance is of the constructor of the parameter's struct
/// type (by the definition's name).
bool isConstructorOf(const MDLParameterController& parameter, const MDLGraphNodeControllerInstance& instance)
{
    const Ptv::IRay::Type::SPtr type = parameter.getType();
    // With the signature cut off, any overload of the struct's constructor matches.
    const std::string constructor =
        Ptv::IRay::toMDLDatabaseName(Ptv::IRay::getNameWithoutSignature(instance.getDefinitionName()));
    return type && constructor == type->getName().str();
}

bool initStructConstructor(const MDLParameterController& parameter, MDLGraphNodeControllerInstance& instance)
{
    const auto& arguments = instance.getParametersController()->getParameters();
    // The constructor must take as many arguments as the struct has members: one with a single
    // argument is refused for a struct of three.
    if (!isConstructorOf(parameter, instance) || parameter.getItemCount() != std::size_t(arguments.size()))
        return false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const MDLParameterController::SPtr member = parameter.getChild(int(i));
        const Ptv::IRay::Type::SPtr memberType = member ? member->getType() : nullptr;
        const Ptv::IRay::Type::SPtr argumentType = arguments[i]->getType();
        // Arguments and members are paired by position and compared by type name. A mismatch at
        // the third pair leaves the first two arguments already set, so a false result means the
        // node should not be kept.
        if (!memberType || !argumentType || memberType->getName() != argumentType->getName())
            return false;
        arguments[i]->setValue(member->getValue(), false, nullptr);
    }
    return true;
}

/// Whether the node's first output gives a value that the owner's
/// parameter of the name takes.
bool canFeed(const MDLGraphNodeController& node, const MDLGraphNodeController& owner, const std::string& name)
{
    // The direction matters: the node's result has to be assignable to the parameter's type, not
    // the reverse. Without a renderer context the answer is false.
    Ptv::IRay::Context* context = currentIRayContext();
    const Ptv::IRay::Type::SPtr result = node.getOutputMDLType(0).type;
    const Ptv::IRay::Type::SPtr expected = owner.getParameterType(name);
    return context && result && expected && Ptv::IRay::isTypeAssignable(*context, result, expected);
}

} // namespace

bool initNodeFromParameter(const std::shared_ptr<MDLParameterController>& parameter, MDLGraphNodeController* node)
{
    // A parameter of a call type is refused for each kind of node, as there is no plain value to
    // move into one.
    if (!parameter || !node || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeCall>(parameter->getType()))
        return false;
    if (auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(node))
        return initConstant(*parameter, *constant);
    if (auto* array = dynamic_cast<MDLGraphNodeControllerArrayConstructor*>(node)) {
        const auto* items = dynamic_cast<const MDLArrayParameterController*>(parameter.get());
        return items && initArrayConstructor(*items, *array);
    }
    if (auto* instance = dynamic_cast<MDLGraphNodeControllerInstance*>(node))
        return initStructConstructor(*parameter, *instance);
    return false;
}

void copyRangeAnnotation(bool hard, const MDLAnnotationListController& source, MDLAnnotationListController& destination)
{
    const auto range = source.getRangeAnnotation(hard);
    if (!range)
        return;
    std::vector<Ptv::IRay::Data::SPtr> values;
    Ptv::IRay::Type::SPtr type;
    // The loop leaves type at that of the last argument, which then serves to create the whole
    // range on the destination.
    for (const auto& argument : range->getParameters()) {
        values.push_back(argument->getValue());
        type = argument->getType();
    }
    const auto target = destination.getOrCreateRangeAnnotation(hard, type);
    if (!target)
        return;
    const auto& arguments = target->getParameters();
    for (std::size_t i = 0; i < values.size() && i < arguments.size(); ++i) {
        // A missing bound is skipped, and the destination keeps what it has at that position.
        if (values[i])
            arguments[i]->setValue(values[i], false);
    }
}

MDLGraphNodeController* makeNodeFromParameter(MDLGraphController& graph,
                                              const std::shared_ptr<MDLParameterController>& parameter,
                                              std::string definitionName)
{
    MDLGraphNodeController* owner = parameter ? parameter->getNodeController() : nullptr;
    if (!owner)
        return nullptr;
    const std::string parameterName = parameter->getName();
    Ptv::IRay::Data::SPtr value = parameter->getValue();
    Ptv::IRay::Context* context = currentIRayContext();
    if (const auto call = std::dynamic_pointer_cast<Ptv::IRay::MDLCall>(value)) {
        const auto called = context ? call->getFunctionDefinition(*context) : nullptr;
        const std::string calledName = called ? called->getName() : std::string();
        // With no name given, the function the parameter calls is used together with its
        // arguments. With another name given, the call is dropped, since its arguments belong to a
        // different function. With the same name, the call is kept.
        if (!calledName.empty() && calledName != definitionName) {
            if (definitionName.empty())
                definitionName = calledName;
            else
                value.reset();
        }
    }
    if (definitionName.empty()) {
        // The type comes from the owner's input and not from the value, which may be null or a
        // call.
        const Ptv::IRay::Type::SPtr type = owner->getInputMDLType(parameterName);
        if (!type)
            return nullptr;
        definitionName = definitionNameForType(type);
    }
    // The block lives until the function returns, so adding, filling and linking form one group,
    // and so does the removal after a failure.
    const Ptv::Core::CommandGroupBlock group(
        QCoreApplication::translate("Zel::MDLDataControl::MDLGraphController", "Create constant node from parameter"));
    // Filling an array adds constants that this function gets no pointer to; comparing uids with
    // this set is how they are found again.
    std::unordered_set<std::uint32_t> before;
    for (const Ptv::MVXDataControl::NodeController* node : graph.getNodeControllers())
        before.insert(node->getNodeUid());
    MDLGraphNodeController* node = graph.addDefinitionNode(definitionName, value);
    if (!node)
        return nullptr;
    const QPointF position = owner->getPosition();
    // Has to precede the filling. With the owner at (600, 100), an array node goes to (400, 100)
    // and its three items to x 200 at y -100, 100 and 300.
    node->setPosition(QPointF(position.x() - 200.0, position.y()));
    node->setDepth(owner->getDepth());
    // An instance of a definition other than the constructor of the
    // parameter's type (the one the parameter's value calls, or the one
    // given) has nothing to take from the parameter: it keeps the call's
    // arguments or its own defaults, as long as its result can feed the
    // parameter.
    const auto* instance = dynamic_cast<const MDLGraphNodeControllerInstance*>(node);
    const bool ownDefinition = instance && !isConstructorOf(*parameter, *instance)
        && canFeed(*instance, *owner, parameterName);
    // For an instance of another definition, the filling stops at the constructor test and changes
    // nothing, so ownDefinition can still accept the node as it was added.
    if (!initNodeFromParameter(parameter, node) && !ownDefinition) {
        // A node that could not take the parameter goes again, with what
        // was made for it: the step leaves the graph as it was.
        for (const QList<Ptv::MVXDataControl::NodeController*> nodes = graph.getNodeControllers();
             Ptv::MVXDataControl::NodeController* made : nodes) {
            // The loop runs over its own named copy of the node list, so removing nodes does not
            // disturb the iteration.
            if (!before.count(made->getNodeUid()))
                graph.removeNode(made, false);
        }
        return nullptr;
    }
    // If the owner has no connector for this parameter, the node is still returned, just without a
    // link.
    linkInto(*node, owner->getInputConnectorController(parameterName));
    return node;
}

} // namespace Zel::MDLDataControl
