/*
 * Presents a node that holds one constant value as a parameter, with an input connector named
 * after it and one output. Listeners on the exposed flag, the type modifier and the operand's name
 * keep the dependent state in step: the name counted in the shared table, the connector, the
 * arriving links and the announced type. The setters write the data and leave much of the
 * follow-up to these listeners. Exposure affects the most: it decides the output's modifier, the
 * label, whether the name must be unique and whether the graph lists the node among its inputs.
 */
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mdldatacontrol/MDLExposedConstantNames.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "core/CommandGroupBlock.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLInput;

namespace {

QString constantText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphNodeControllerConstant", text);
}

/// The types whose constants are sampled from textures: colour, float,
/// float3 and texture references.
bool isSampledType(const Ptv::IRay::Type::SPtr& type)
{
    // A null type fails each of these casts and the vector test below, so it counts as not
    // sampled.
    if (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeColor>(type) || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeFloat>(type)
        || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeTextureReference>(type))
        return true;
    // Both the size and the element are checked: a vector of two floats or of three integers is
    // refused.
    const auto vector = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeVector>(type);
    return vector && vector->getSize() == 3
        && std::dynamic_pointer_cast<Ptv::IRay::MDLTypeFloat>(vector->getElementType(0)) != nullptr;
}

} // namespace

MDLGraphNodeControllerConstant::MDLGraphNodeControllerConstant(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
{
    addOutputConnector();
    // The parameter may be missing; the node then has an output but no input connector, and no
    // rename listener is attached.
    const auto parameter = getParameterController();
    if (parameter)
        insertInputConnectorController(new Ptv::MVXDataControl::InputConnectorController(this, parameter->getName()),
                                       -1);
    MDLGraphNodeImplementationConstant* constant = implementation();
    if (!constant)
        return;
    // The listeners cover every change of the data, whichever code makes it, so the setters below
    // need not repeat this follow-up.
    m_exposedListener.connect([this](const Ptv::Data::DataMessage&) { onExposedChanged(); });
    constant->isExposed.addListener(m_exposedListener);
    m_typeModifierListener.connect(
        [this](const Ptv::Data::DataMessage& message) { notifyTypeChanged(message); });
    constant->typeModifier.addListener(m_typeModifierListener);
    if (parameter) {
        m_nameListener.connect(this, &MDLGraphNodeControllerConstant::onParameterRenamed);
        parameter->getOperand()->name.addListener(m_nameListener);
    }
    m_annotations = MDLAnnotationListController::create(MDLAnnotationListController::ListBox(&constant->annotations));
}

MDLGraphNodeControllerConstant::~MDLGraphNodeControllerConstant()
{
    // Takes out the name that was counted, which is not necessarily the parameter's present name.
    // The table is held weakly and may be gone before the node.
    if (const auto names = m_exposedNames.lock(); names && m_countedName)
        names->remove(*m_countedName);
    m_annotations.reset();
}

MDLGraphNodeControllerConstant* MDLGraphNodeControllerConstant::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    if (!node || !node->implementation.childAs<MDLGraphNodeImplementationConstant>())
        return nullptr;
    return new MDLGraphNodeControllerConstant(node, graphController);
}

// Looked up anew on each call instead of being cached, so callers must expect null when the node
// is gone or holds another kind of implementation.
MDLGraphNodeImplementationConstant* MDLGraphNodeControllerConstant::implementation() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    return node ? node->implementation.childAs<MDLGraphNodeImplementationConstant>() : nullptr;
}

// ---- Exposed names ------------------------------------------------------------

void MDLGraphNodeControllerConstant::attachExposedNames(const std::shared_ptr<MDLExposedConstantNames>& names)
{
    if (const auto previous = m_exposedNames.lock(); previous && m_countedName)
        previous->remove(*m_countedName);
    // Must be cleared before the recount. With the old name still noted, recountExposedName would
    // find nothing to change and the new table would never receive it.
    m_countedName.reset();
    m_exposedNames = names;
    recountExposedName();
}

// Keeps one rule: m_countedName is the name this node has in the table, or empty if it has none.
// Renaming an exposed "a" to "b" removes "a" and adds "b"; hiding the node only removes. Repeated
// calls are harmless because an unchanged name returns early.
void MDLGraphNodeControllerConstant::recountExposedName()
{
    const auto names = m_exposedNames.lock();
    if (!names)
        return;
    const auto parameter = getParameterController();
    std::optional<std::string> wanted;
    if (isExposed() && parameter && parameter->getOperand())
        wanted = parameter->getName();
    if (wanted == m_countedName)
        return;
    if (m_countedName)
        names->remove(*m_countedName);
    if (wanted)
        names->add(*wanted);
    m_countedName = std::move(wanted);
}

void MDLGraphNodeControllerConstant::onExposedChanged()
{
    // The table is brought up to date before the signal, so slots that look up names find the new
    // state.
    recountExposedName();
    Q_EMIT isExposedChanged();
}

// Carries a new operand name to the places that repeat it: the stored links, the input connector,
// the exposed-name table and the graph's index of constants.
void MDLGraphNodeControllerConstant::onParameterRenamed(const Ptv::Data::DataMessage& message)
{
    const auto parameter = getParameterController();
    Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    if (!parameter || !parameter->getOperand() || !node)
        return;
    const std::string name = parameter->getName();
    // The links arriving at the node follow the name in the same undo step;
    // undo and redo restore them with the rest of the step.
    if (Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context)) {
        for (Ptv::MVXData::Content::Connection* connection : node->connections.items()) {
            // Links that already carry the name are not written again, which keeps empty changes
            // out of the step.
            if (connection->identifier.value() != name)
                connection->identifier.setValue(*context, name);
        }
    }
    const auto& inputs = getInputConnectorControllers();
    // The connector has to carry the same identifier as the links, which refer to the input by
    // that name.
    if (!inputs.isEmpty())
        inputs.front()->setIdentifier(name);
    recountExposedName();
    if (MDLGraphController* graph = getMDLGraphController())
        graph->invalidateConstantIndex();
}

// ---- Node-controller questions --------------------------------------------------

QString MDLGraphNodeControllerConstant::getIdentifier() const
{
    const auto parameter = getParameterController();
    const Ptv::IRay::Type::SPtr type = parameter ? parameter->getType() : nullptr;
    if (!type)
        return {};
    // Falls back to the full type name if no simple name can be had. Underscores become spaces for
    // display, so "light_profile" reads "light profile".
    std::string name = Ptv::IRay::getSimpleName(type->getName().str());
    if (name.empty())
        name = type->getName().str();
    std::replace(name.begin(), name.end(), '_', ' ');
    return QString::fromStdString(name);
}

QString MDLGraphNodeControllerConstant::getLabel() const
{
    // The display name counts only while the node is exposed; next comes the parameter name, and
    // the base class label is the last resort.
    if (isExposed() && m_annotations) {
        const QString displayName = m_annotations->getDisplayName();
        if (!displayName.isEmpty())
            return displayName;
    }
    const std::string name = getParameterName();
    if (!name.empty())
        return QString::fromStdString(name);
    return ModuleNodeController::getLabel();
}

QString MDLGraphNodeControllerConstant::getDescription() const
{
    return m_annotations ? m_annotations->getDescription() : QString();
}

void MDLGraphNodeControllerConstant::getInputLabelAndDescription(const std::string&, QString& label,
                                                                 QString& description) const
{
    label = constantText("Default value");
    description = constantText("Connect a node here to use its output value <br> as the default value of this "
                               "exposed parameter");
}

// The identifier is ignored because the node has a single parameter. The value becomes the
// renderer's default for the type, not an earlier value of this node.
void MDLGraphNodeControllerConstant::resetParameterValue(const std::string&)
{
    Ptv::IRay::Context* context = currentIRayContext();
    const auto parameter = getParameterController();
    if (!context || !parameter)
        return;
    const Ptv::IRay::Data::SPtr initial = Ptv::IRay::DataFactory(context).createData(parameter->getType());
    if (!initial)
        return;
    // Opened only once a default value exists, so a failed reset leaves no empty command group
    // behind.
    const Ptv::Core::CommandGroupBlock group(QStringLiteral("Reset MDL parameter value"));
    parameter->setValue(initial, true, nullptr);
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerConstant::getOutputMDLType(int) const
{
    const auto parameter = getParameterController();
    Ptv::IRay::Type::SPtr type = parameter ? parameter->getType() : nullptr;
    if (!type)
        return {};
    // A node that is not exposed always gives a uniform output; the stored modifier takes effect
    // only on exposure. With a stored code of 1 the output is varying when exposed and uniform
    // when hidden.
    const auto modifier =
        static_cast<Ptv::IRay::Type::Modifier>(isExposed() ? getTypeModifier() : int(Ptv::IRay::Type::Uniform));
    // The modifier is changed on a clone, because the type object belongs to the parameter and is
    // read elsewhere with its own modifier.
    if (type->getModifier() != modifier)
        type = type->cloneWithModifier(Ptv::IRay::DataFactory(currentIRayContext()), modifier);
    return {type, nullptr};
}

bool MDLGraphNodeControllerConstant::isParameterTypeCompatible(int, const Ptv::IRay::Type::SPtr& type) const
{
    if (!type)
        return false;
    const auto parameter = getParameterController();
    const Ptv::IRay::Type::SPtr own = parameter ? parameter->getType() : nullptr;
    // Only the names are compared, so no conversion is allowed for: an int is refused by a float
    // constant. Unlike in the array constructor, a null type is refused too.
    return own && own->getName() == type->getName();
}

Ptv::IRay::Type::SPtr MDLGraphNodeControllerConstant::getInputMDLType(const std::string& identifier) const
{
    const Ptv::IRay::Type::SPtr output = getOutputMDLType(0).type;
    const auto parameter = getParameterController();
    if (!output || !parameter)
        return nullptr;
    // The parameter's own name gives its type with the parameter's modifier, not the one worked
    // out for the output.
    if (identifier == parameter->getName())
        return parameter->getType();
    // Other identifiers can only mean members, which structs and arrays have; for other types the
    // lookup is skipped.
    if (!std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(output)
        && !std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(output))
        return nullptr;
    const auto member = parameter->findMemberParameter(identifier);
    return member ? member->getType() : nullptr;
}

// ---- Constant -------------------------------------------------------------------

std::shared_ptr<MDLParameterController> MDLGraphNodeControllerConstant::getParameterController() const
{
    // The constant's value is the first parameter. An empty list gives null, which the callers
    // test for.
    const auto& parameters = getParametersController()->getParameters();
    return parameters.isEmpty() ? nullptr : parameters.front();
}

std::string MDLGraphNodeControllerConstant::getParameterName() const
{
    const auto parameter = getParameterController();
    return parameter && parameter->getOperand() ? parameter->getName() : std::string();
}

std::string MDLGraphNodeControllerConstant::getTypeName() const
{
    const auto parameter = getParameterController();
    const Ptv::IRay::Type::SPtr type = parameter ? parameter->getType() : nullptr;
    return type ? type->getName().str() : std::string();
}

bool MDLGraphNodeControllerConstant::isExposed() const
{
    const MDLGraphNodeImplementationConstant* constant = implementation();
    return constant && constant->isExposed.value();
}

int MDLGraphNodeControllerConstant::getTypeModifier() const
{
    const MDLGraphNodeImplementationConstant* constant = implementation();
    // The stored code is 0 for uniform, 1 for varying and anything else for none; a missing
    // implementation reads as none. setReturnTypeModifier writes the same codes.
    const unsigned int code = constant ? constant->typeModifier.value() : 2u;
    if (code == 0)
        return Ptv::IRay::Type::Uniform;
    if (code == 1)
        return Ptv::IRay::Type::Varying;
    return Ptv::IRay::Type::None;
}

void MDLGraphNodeControllerConstant::setReturnTypeModifier(int modifierBits)
{
    const MDLGraphNodeImplementationConstant* constant = implementation();
    if (!constant)
        return;
    // Uniform is tested first and wins if both bits are set: uniform and varying together are
    // stored as 0.
    const unsigned int code = (modifierBits & Ptv::IRay::Type::Uniform) ? 0u
        : (modifierBits & Ptv::IRay::Type::Varying)                      ? 1u
                                                                         : 2u;
    if (code == constant->typeModifier.value())
        return;
    // The edit captures a box instead of a plain pointer and asks it again when it runs; if the
    // constant is gone by then, nothing is written.
    const Ptv::Data::DataPointerBox<MDLGraphNodeImplementationConstant> box(implementation());
    Ptv::MVXDataControl::GraphEdits::run(
        [box, code](Ptv::Data::ModificationContext& context) {
            MDLGraphNodeImplementationConstant* target = box.get();
            if (!target)
                return false;
            target->typeModifier.setValue(context, code);
            return true;
        },
        constantText("Set Constant MDL Node type modifier"));
}

void MDLGraphNodeControllerConstant::setParameterName(const std::string& name)
{
    const auto parameter = getParameterController();
    if (!parameter || !parameter->getOperand() || parameter->getName() == name)
        return;
    std::string chosen = name;
    // Only exposed names have to be unique in the graph, so the name stored may differ from the
    // one asked for. A hidden constant takes the name as given.
    if (isExposed())
        chosen = makeUniqueConstantName(getMDLGraphController(), QString::fromStdString(name)).toStdString();
    parameter->setName(chosen);
}

void MDLGraphNodeControllerConstant::setExposed(bool exposed)
{
    if (exposed == isExposed() || !implementation())
        return;
    const QString text = QCoreApplication::translate(
        "QObject", exposed ? "Expose Constant MDL Node" : "Don't expose Constant MDL Node");
    // Puts the renaming, the flag, the graph's input list and the parameter's link setting under
    // one command.
    const Ptv::Core::CommandGroupBlock group(text);
    const auto parameter = getParameterController();
    if (exposed && parameter && parameter->getOperand()) {
        // The name is made unique while the node is still hidden, so that onExposedChanged counts
        // the final name when the flag changes.
        const std::string unique =
            makeUniqueConstantName(getMDLGraphController(), QString::fromStdString(parameter->getName())).toStdString();
        if (unique != parameter->getName())
            parameter->setName(unique);
    }
    Zel::ModuleDataControl::ModuleGraphController* graphController = getModuleGraphController();
    const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph> graph(
        graphController ? graphController->getGraph() : nullptr);
    const Ptv::Data::DataPointerBox<MDLGraphNodeImplementationConstant> constant(implementation());
    // The graph input to take out, found through the graph's mirror of its
    // inputs.
    const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO* record =
        !exposed && graphController ? graphController->getGraphInputEntry(this) : nullptr;
    const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLIO> hidden(record ? record->io.get() : nullptr);
    // Copied here because the edit below does not capture this controller and works on the boxed
    // data and this number alone.
    const std::uint32_t uid = getNodeUid();
    const Ptv::Core::LifeGuard alive(this);
    Ptv::MVXDataControl::GraphEdits::run(
        [graph, constant, hidden, uid, exposed](Ptv::Data::ModificationContext& context) {
            MDLGraphNodeImplementationConstant* target = constant.get();
            if (!target)
                return false;
            // The flag is written even when there is no graph; only the graph's input list is then
            // left alone.
            target->isExposed.setValue(context, exposed);
            Zel::MDLData::Content::MDLGraph* data = graph.get();
            if (!data)
                return true;
            if (exposed) {
                auto* input = new MDLInput();
                // The new input is not part of the graph yet, so its uid is set without history;
                // the insertion on the next line is the recorded change.
                input->nodeUid.setValueNoHistory(uid);
                data->inputs.pushBack(context, input);
                return true;
            }
            auto* input = dynamic_cast<MDLInput*>(hidden.get());
            // The mirrored entry is used only if it is still a child of this graph's input list.
            // Otherwise the list is searched for the node's uid, and if that finds nothing the
            // flag change stands by itself.
            if (!input || input->parent() != &data->inputs) {
                input = nullptr;
                for (MDLInput* candidate : data->inputs.items()) {
                    if (candidate->nodeUid.value() == uid) {
                        input = candidate;
                        break;
                    }
                }
            }
            if (input)
                data->inputs.eraseObject(context, input);
            return true;
        },
        text);
    // A slot of the exposure's announcements may have ended this node (its
    // graph closed, the node erased) or changed its exposure again: the
    // parameter follows the exposure the node has now.
    if (!alive || !implementation())
        return;
    const auto current = getParameterController();
    // Reads isExposed() again instead of using the argument, since the exposure may have changed
    // during the edit.
    if (current && current->getOperand())
        current->setAcceptConnection(isExposed());
    // Tested a second time because setting the link acceptance may also run code that ends this
    // node. The signal is due because the output's modifier depends on the exposure.
    if (alive)
        Q_EMIT outputTypeChanged();
}

void MDLGraphNodeControllerConstant::prepareForEditing()
{
    // Brings a stored link setting that disagrees with the exposure into line, and writes only on
    // a difference, so an already consistent node is not modified here.
    const auto parameter = getParameterController();
    if (parameter && parameter->getOperand() && parameter->getAcceptConnection() != isExposed())
        parameter->setAcceptConnection(isExposed());
    if (!m_annotations)
        return;
    m_annotations->getOrCreateDescriptionAnnotation();
    m_annotations->getOrCreateDisplayNameAnnotation();
    m_annotations->getOrCreateInGroupAnnotation();
    // The sampler annotations are made for texture-sampled types only: an int constant ends up
    // with three annotations ensured, a colour constant with five.
    if (parameter && isSampledType(parameter->getType())) {
        m_annotations->getOrCreateSamplerUsageAnnotation();
        m_annotations->getOrCreateGammaTypeAnnotation();
    }
}

} // namespace Zel::MDLDataControl
