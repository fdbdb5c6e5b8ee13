/*
 * Gives the behaviour shared by the kinds of MDL graph node: finding or making a node's
 * controller, judging whether a link may be made, and passing on changes of names and types. Types
 * come from virtual questions that a node kind overrides, and the link test, the type records and
 * the parameter lookups are built on their answers. The link test runs on the source node and asks
 * the target for its parameters, connectors and compatibility. Type changes travel the other way,
 * from a node to the nodes that feed it. Renaming and announcing can end in the node's own
 * destruction, so both hold a life guard and look objects up again.
 */
#include "mdldatacontrol/MDLGraphNodeController.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <QPointer>

#include "core/ComponentsTable.h"
#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/FindParent.h"
#include "data/ModificationItem.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTypeArray.h"
#include "mdldata/content/MDLGraph.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"
#include "mdldatacontrol/MDLGraphNodeGeneratorProvider.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Ptv::MVXDataControl::ConnectorTypeRecord;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough;

namespace {

/// The kind of node whose parameter i stands for its input connector i.
bool keepsParameterPerInput(const Ptv::Data::BaseObject* implementation)
{
    // A null implementation fails all three casts and so gives false, which lets canConnect pass a
    // node without an implementation straight in.
    return dynamic_cast<const MDLGraphNodeImplementationConstant*>(implementation)
        || dynamic_cast<const MDLGraphNodeImplementationMDLInstance*>(implementation)
        || dynamic_cast<const MDLGraphNodeImplementationMDLGraphInstance*>(implementation);
}

/// Whether the target is a Dot that this Dot reaches upstream through Dots
/// alone (or this Dot itself).
bool closesPassthroughLoop(const MDLGraphNodeController& source, const MDLGraphNodeController& target)
{
    // A loop made of Dots alone needs a Dot at both ends of the new link, so any other pair is
    // cleared without a walk.
    if (!source.isPassthrough() || !target.isPassthrough())
        return false;
    // Remembers the visited Dots so that the walk ends even if the graph already holds a loop that
    // does not contain the target.
    std::unordered_set<const MDLGraphNodeController*> seen;
    const MDLGraphNodeController* current = &source;
    // Walks against the flow of data. With links A to B to C, asking for C to A starts at C, goes
    // to B, then reaches A, the target, and reports a loop. A Dot linked to itself is caught in
    // the first round.
    while (current && current->isPassthrough() && seen.insert(current).second) {
        if (current == &target)
            return true;
        const auto& inputs = current->getInputConnectorControllers();
        // Follows the first link of the first input; a Dot without an input or a link ends the
        // chain.
        const auto* link = inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty()
            ? nullptr
            : inputs.front()->getConnectedNodes().front();
        current = link ? dynamic_cast<const MDLGraphNodeController*>(link->getNodeController()) : nullptr;
    }
    return false;
}

ConnectorTypeRecord mdlTypeRecord(const Ptv::IRay::Type::SPtr& type, const char* unknown)
{
    return {ConnectorTypeRecord::Named, 0, type ? type->getName().str() : std::string(unknown)};
}

} // namespace

MDLGraphNodeController::MDLGraphNodeController(const MDLNodeBox& node,
                                               Zel::ModuleDataControl::ModuleGraphController* graphController)
    : ModuleNodeController(node, graphController)
    , m_parameters(MDLParametersController::create(node))
{
}

MDLGraphNodeController::~MDLGraphNodeController()
{
    // Gives up this node's share before the base destructors run. The object is shared, so it
    // lives on if someone else still holds it.
    m_parameters.reset();
}

MDLGraphNodeController* MDLGraphNodeController::findNodeController(const MDLNodeBox& node)
{
    // The graph is found through the node's parents, so a node detached from the root is turned
    // away before that search.
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    auto* graph = Ptv::Data::findParent<Zel::MDLData::Content::MDLGraph>(node.get());
    MDLGraphController* controller = graph ? MDLGraphController::getController(MDLGraphController::GraphBox(graph)) : nullptr;
    return controller ? controller->findNodeControllerByNode(node) : nullptr;
}

MDLGraphNodeController* MDLGraphNodeController::createNodeController(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    // Makes a fresh controller on each call and does not look for an existing one;
    // findNodeController is the way to reach that.
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    // Each kind's factory answers null for a node it does not handle, and the first controller
    // returned wins. The order therefore decides if two kinds would take the same node, and a null
    // from the last factory is the final answer.
    if (MDLGraphNodeController* instance = MDLGraphNodeControllerInstance::create(node, graphController))
        return instance;
    if (MDLGraphNodeController* constant = MDLGraphNodeControllerConstant::create(node, graphController))
        return constant;
    if (MDLGraphNodeController* selector = MDLGraphNodeControllerSelector::create(node, graphController))
        return selector;
    if (MDLGraphNodeController* dot = MDLGraphNodeControllerPassthrough::create(node, graphController))
        return dot;
    if (MDLGraphNodeController* compositing = MDLGraphNodeControllerMVXGraphInstance::create(node, graphController))
        return compositing;
    return MDLGraphNodeControllerMDLGraphInstance::create(node, graphController);
}

void MDLGraphNodeController::dropDescribedConnectors()
{
    Ptv::Module::SignalTracker::clear();
    // The qualified call is needed: this class has a method of the same name that returns the MDL
    // parameters instead. All connections from the described parameters to this node are cut
    // before the connectors go, so a later change of the description cannot reach back here.
    if (const auto& described = ModuleNodeController::getParametersController())
        QObject::disconnect(described.get(), nullptr, this, nullptr);
    clearInputConnectorControllers();
    clearOutputConnectorControllers();
}

bool MDLGraphNodeController::renameChildConnectors(const Ptv::Data::DataMessage& message,
                                                   const Ptv::Data::BaseObject& list, const ChildConnectors& connectors,
                                                   const ChildName& nameOf)
{
    // Works in two passes. The first collects the affected children before anything is renamed;
    // the second reads the names as they stand. If children named a and b swap names, both are
    // collected, then the connector of the first becomes b and that of the second becomes a.
    std::vector<Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>> renamed;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        Ptv::Data::BaseObject* child = item && item->object ? item->object->parent() : nullptr;
        // Accepts an item only if the changed object is the name attribute of a direct child of
        // the list, so changes to a child's other attributes or deeper down are passed over.
        if (child && child->parent() == &list && nameOf(*child) == item->object)
            renamed.emplace_back(child);
    }
    const Ptv::Core::LifeGuard alive(this);
    bool changed = false;
    for (const auto& box : renamed) {
        const Ptv::Data::BaseObject* child = box.get();
        // Searched afresh in each round, because an earlier rename may have removed the child or
        // altered the map.
        const auto filed = child ? connectors.find(child) : connectors.end();
        const Ptv::Data::Attribute<std::string>* name = filed != connectors.end() ? nameOf(*child) : nullptr;
        // Also skips a child collected twice: by the second time its connector already has the
        // current name, so nothing is announced again.
        if (!name || filed->second->getIdentifier() == name->value())
            continue;
        changed = true;
        filed->second->setIdentifier(name->value());
        // Must come right after the rename, before the next round touches the map or the node.
        if (!alive)
            return false;
    }
    return changed;
}

void MDLGraphNodeController::announceInputTypeChanged()
{
    // A slot may close the graph; the nodes upstream are held weakly, as
    // each one may call out in turn.
    const Ptv::Core::LifeGuard alive(this);
    // The node's own listeners hear first. The sources are gathered afterwards, so links that a
    // slot changed are taken into account.
    Q_EMIT inputTypeChanged();
    if (!alive)
        return;
    const std::vector<MDLGraphNodeController*> sources = upstreamNodeControllers();
    const std::vector<QPointer<MDLGraphNodeController>> upstream(sources.begin(), sources.end());
    // Each call runs through this collector, so a source that throws does not keep the remaining
    // ones from being told; the failure is passed on after the loop.
    Ptv::Core::FirstFailure failure;
    for (const QPointer<MDLGraphNodeController>& source : upstream) {
        if (!alive)
            break;
        if (source)
            failure.run([&] { source->onDownstreamInputTypeChanged(); });
    }
    // Uses a local object alone, so it is valid even when the loop stopped because the node was
    // destroyed.
    failure.rethrow();
}

std::vector<MDLGraphNodeController*> MDLGraphNodeController::upstreamNodeControllers() const
{
    std::vector<MDLGraphNodeController*> sources;
    std::unordered_set<const MDLGraphNodeController*> seen;
    for (const Ptv::MVXDataControl::InputConnectorController* input : getInputConnectorControllers()) {
        for (const Ptv::MVXDataControl::ConnectorController* link : input->getConnectedNodes()) {
            auto* source = dynamic_cast<MDLGraphNodeController*>(link->getNodeController());
            // Leaves out controllers that are not MDL ones and links from the node to itself. A
            // source feeding two inputs is listed once, at the place of the first.
            if (source && source != this && seen.insert(source).second)
                sources.push_back(source);
        }
    }
    return sources;
}

MDLGraphController* MDLGraphNodeController::getMDLGraphController() const
{
    return dynamic_cast<MDLGraphController*>(getModuleGraphController());
}

void MDLGraphNodeController::setParametersController(std::shared_ptr<MDLParametersController> parameters)
{
    // A kind that replaces the controller must hand over a real object, since canConnect and
    // isParameterTypeCompatible read it directly.
    m_parameters = std::move(parameters);
}

Ptv::IRay::Type::SPtr MDLGraphNodeController::getParameterType(const std::string& identifier) const
{
    // The input's own type comes first because it can be more exact than the one in the
    // definition; a kind that overrides neither question gets null.
    if (Ptv::IRay::Type::SPtr type = getInputMDLType(identifier))
        return type;
    const std::shared_ptr<Ptv::IRay::Parameter> parameter = getDefinitionParameter(identifier);
    return parameter ? parameter->getType() : nullptr;
}

int MDLGraphNodeController::getOutputTypeModifiers(int outputIndex) const
{
    const OutputTypeRecord record = getOutputMDLType(outputIndex);
    // A known type without modifier bits gives 0 too, so a caller cannot tell it from an unknown
    // type by this number.
    return record.type ? int(record.type->getModifier()) : 0;
}

ConnectorTypeRecord MDLGraphNodeController::getInputType(const std::string& identifier) const
{
    return mdlTypeRecord(getInputMDLType(identifier), "");
}

ConnectorTypeRecord MDLGraphNodeController::getOutputType(const std::string& identifier) const
{
    // An empty identifier becomes index -1 and is still passed on, so each kind's getOutputMDLType
    // has to accept an index that matches no output.
    const int index = identifier.empty() ? -1 : getOutputConnectorIndex(identifier);
    return mdlTypeRecord(getOutputMDLType(index).type, "*");
}

bool MDLGraphNodeController::isPassthrough() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    // Decided by the implementation held in the data, not by the class of this controller.
    return node && node->implementation.childAs<MDLGraphNodeImplementationPassthrough>() != nullptr;
}

bool MDLGraphNodeController::canConnect(Ptv::MVXDataControl::NodeController* target,
                                        const std::string& inputIdentifier, std::uint32_t outputUid) const
{
    // Turns the uid into the output's identifier and leaves the decision to the other overload. An
    // unknown uid or a target that is not an MDL node is refused.
    const Ptv::MVXDataControl::OutputConnectorController* output = getOutputConnectorControllerByUid(outputUid);
    auto* mdlTarget = dynamic_cast<MDLGraphNodeController*>(target);
    return output && mdlTarget && canConnect(output->getIdentifier(), inputIdentifier, mdlTarget);
}

bool MDLGraphNodeController::canConnect(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                        MDLGraphNodeController* target) const
{
    if (!target)
        return false;
    const int inputIndex = target->getInputConnectorIndex(inputIdentifier);
    if (inputIndex < 0)
        return false;
    // A link that would close a loop of Dots is refused: types travel
    // through Dots, and a loop of them has no type to give.
    if (closesPassthroughLoop(*this, *target))
        return false;
    const Zel::MDLData::Content::MDLGraphNode* targetNode = target->getMDLNode();
    const Ptv::Data::BaseObject* targetImplementation = targetNode ? targetNode->implementation.child() : nullptr;
    const auto& parameters = target->getParametersController()->getParameters();
    // For these kinds the parameter at the input's index must have an operand and accept
    // connections. An input past the end of the parameters, such as index 3 with three parameters,
    // is not held back here.
    if (keepsParameterPerInput(targetImplementation) && inputIndex < parameters.size()) {
        const auto& parameter = parameters[inputIndex];
        if (!parameter->getOperand() || !parameter->getAcceptConnection())
            return false;
    }
    const auto& inputs = target->getInputConnectorControllers();
    if (inputIndex >= inputs.size() || !inputs[inputIndex])
        return false;
    Ptv::MVXDataControl::InputConnectorController* input = inputs[inputIndex];
    const Ptv::IRay::Type::SPtr inputType = target->getInputMDLType(input->getIdentifier());
    const int outputIndex = getOutputConnectorIndex(outputIdentifier);
    const OutputTypeRecord output = getOutputMDLType(outputIndex);
    if (output.type) {
        // Tested before the compatibility check, whose yes would end the method at once. It
        // applies to MDL instances alone, and an input of unknown type is not refused by it.
        const bool varyingIntoUniform = (output.type->getModifier() & Ptv::IRay::Type::Varying)
            && dynamic_cast<const MDLGraphNodeImplementationMDLInstance*>(targetImplementation) && inputType
            && (inputType->getModifier() & Ptv::IRay::Type::Uniform);
        if (varyingIntoUniform)
            return false;
        // A fitting type is accepted here, ahead of the search for an existing link, so that
        // search matters just for unknown types and for those needing a conversion.
        if (target->isParameterTypeCompatible(inputIndex, output.type))
            return true;
    }
    // Refuses a second link from the same output of this node; another output of this node, or
    // another node, does not count as a duplicate.
    for (const Ptv::MVXDataControl::ConnectorController* peer : input->getConnectedNodes()) {
        if (peer->getNodeController() == this && peer->getIdentifier() == outputIdentifier)
            return false;
    }
    if (!output.type)
        return true;
    // Last resort for a known type that does not fit: the link is allowed if a generator can be
    // found for the pair. Without a provider component the answer is no.
    const auto provider = Ptv::Core::ComponentsTable::getComponent<MDLGraphNodeGeneratorProvider>();
    Ptv::MVXDataControl::OutputConnectorController* outputConnector =
        outputIndex >= 0 && outputIndex < getOutputConnectorControllers().size()
        ? getOutputConnectorControllers()[outputIndex]
        : nullptr;
    return provider && provider->getGenerator(output, outputConnector, inputType, input) != nullptr;
}

void MDLGraphNodeController::getInputLabelAndDescription(const std::string&, QString&, QString&) const
{
}

bool MDLGraphNodeController::setParameterStringValue(const std::string& name, const std::string& value)
{
    const auto parameter = m_parameters ? m_parameters->getParameter(name) : nullptr;
    // The cast of a null pointer is null, so this one test covers a missing controller, an unknown
    // name, an absent value and a value of another type.
    const auto text = std::dynamic_pointer_cast<Ptv::IRay::MDLString>(parameter ? parameter->getValue() : nullptr);
    if (!text)
        return false;
    text->setValue(value);
    parameter->setValue(text, false, nullptr);
    return true;
}

bool MDLGraphNodeController::isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const
{
    const auto& parameters = m_parameters->getParameters();
    if (parameterIndex < 0 || parameterIndex >= parameters.size())
        return false;
    // The index is checked first, so even an untyped source is refused for a parameter that does
    // not exist.
    if (!type)
        return true;
    const Ptv::IRay::Type::SPtr own = parameters[parameterIndex]->getType();
    if (!own)
        return false;
    // Types are compared by name, so two separate type objects with the same name match.
    if (own->getName() == type->getName())
        return true;
    const auto ownArray = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(own);
    const auto otherArray = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(type);
    // At least one side must have a deferred size. Arrays of 3 and 4 floats fail here as both are
    // sized, while 4 floats against a deferred float array go on to the element check.
    if (!ownArray || !otherArray || (!ownArray->isDeferredSize() && !otherArray->isDeferredSize()))
        return false;
    const Ptv::IRay::Type::SPtr ownElement = ownArray->getElementType(0);
    const Ptv::IRay::Type::SPtr otherElement = otherArray->getElementType(0);
    return ownElement && otherElement && ownElement->getName() == otherElement->getName();
}

Ptv::IRay::Type::SPtr MDLGraphNodeController::getInputMDLType(const std::string&) const
{
    // Without an override the input counts as untyped: getInputType gives the empty name, and
    // canConnect cannot refuse it for being uniform.
    return nullptr;
}

std::shared_ptr<Ptv::IRay::Parameter> MDLGraphNodeController::getDefinitionParameter(const std::string&) const
{
    return nullptr;
}

std::string MDLGraphNodeController::getDefinitionParameterName(const std::string& identifier) const
{
    const std::shared_ptr<Ptv::IRay::Parameter> parameter = getDefinitionParameter(identifier);
    // An empty result means that the identifier has no definition parameter, or that its name is
    // itself empty.
    return parameter ? parameter->getName() : std::string();
}

MDLGraphNodeControllerConstant* MDLGraphNodeController::findInstancedConstantNode(const std::string&) const
{
    return nullptr;
}

Ptv::MVXDataControl::OutputConnectorController* MDLGraphNodeController::addOutputConnector()
{
    auto* output = new Ptv::MVXDataControl::OutputConnectorController(this, 0);
    // Named before insertion, so that the connector can be found by its identifier as soon as it
    // is in the list.
    output->setIdentifier("output");
    insertOutputConnectorController(output, -1);
    return output;
}

void MDLGraphNodeController::addPassThroughConnectors()
{
    // The label is the text to show; lookups go by the lowercase identifier, so changing the label
    // leaves links and type questions alone.
    addOutputConnector()->setLabel(QStringLiteral("Output"));
    auto* input = new Ptv::MVXDataControl::InputConnectorController(this, "input");
    input->setLabel(QStringLiteral("input"));
    insertInputConnectorController(input, -1);
}

} // namespace Zel::MDLDataControl
