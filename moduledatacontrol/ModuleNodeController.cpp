/*
 * Presents one node of a module graph to the graph editor, deriving its connectors, names, types
 * and parameter checks from the node's data and a plug-in description. The constructor mirrors the
 * node's connections, finds the description, builds the connectors and then subscribes, so later
 * description or parameter changes run the same synchronisation again. Changes to the connection
 * list are replayed on the mirror and told to the source nodes, while type changes travel the
 * other way, to the nodes fed by the first output. Announcements can run slots that destroy the
 * node, so methods guard their own lifetime and stop once it has ended.
 */
#include "moduledatacontrol/ModuleNodeController.h"
#include "core/ComponentsTable.h"
#include "moduledatacontrol/ModuleNodeControllerMVXInstance.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraph.h"
#include "module/PluginConnectionRules.h"
#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "module/QualifiedName.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleIdentifiers.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"
#include "moduledatacontrol/ModuleNodeErrorProviderCheckRanges.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "moduledatacontrol/ModuleRangedValueController.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::ModuleDataControl {

using Ptv::MVXDataControl::ConnectorTypeRecord;
using Ptv::MVXDataControl::InputConnectorController;
using Ptv::MVXDataControl::OutputConnectorController;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLInput;

namespace {

/// The graph input record of the node, else its graph output record.
const ModuleGraphIOListener::GraphIO* exposedRecordOf(const ModuleNodeController& node)
{
    // A node that has both records is treated as a graph input. The identifier, label and
    // description getters share this choice, so they agree on which record names the node.
    ModuleGraphController* graph = node.getModuleGraphController();
    if (!graph)
        return nullptr;
    const ModuleGraphIOListener::GraphIO* record = graph->getGraphInputEntry(&node);
    return record ? record : graph->getGraphOutputEntry(&node);
}

/// The property's display name (the name when it has none) and description;
/// both left as they are without a property.
void readPropertyLabelAndDescription(const Ptv::Module::PropertyDesc* property, const std::string& name,
                                     QString& label, QString& description)
{
    if (!property)
        return;
    const std::string displayName = property->getMetadata().getDisplayName();
    label = QString::fromStdString(displayName.empty() ? name : displayName);
    description = QString::fromStdString(property->getMetadata().getDescription());
}

ConnectorTypeRecord namedType(std::string text)
{
    return {ConnectorTypeRecord::Named, 0, std::move(text)};
}

} // namespace

ModuleNodeController::ModuleNodeController(const MDLNodeBox& node, ModuleGraphController* graphController)
    : BaseNodeController(graphController, NodeBox(node.get()))
    , m_moduleGraphController(graphController)
    , m_parametersController(ModuleParametersController::create(node))
{
    // A controller made for a null node keeps its parameters controller but gets no listener,
    // description or connectors.
    MDLGraphNode* data = node.get();
    if (!data)
        return;
    // The handler is attached before the listener joins the list, so no message can arrive without
    // one.
    m_connectionsListener.connect(this, &ModuleNodeController::handleConnectionsMessage);
    data->connections.addListener(m_connectionsListener);
    // This mirror must match the connection list entry for entry from the start, because
    // handleConnectionsMessage later edits it by position.
    for (const auto* connection : data->connections.items())
        m_connectedSourceUids.push_back(connection->connRef.value());

    // The description of an instance node is the one its path names.
    std::string path;
    if (const auto* instance = data->implementation.childAs<MDLGraphNodeImplementationMDLInstance>())
        path = instance->mdlPath.value();
    else if (const auto* graphInstance = data->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>())
        path = graphInstance->path.value();
    if (!path.empty() && graphController)
        m_pluginDesc = graphController->getPluginDesc(Ptv::Module::removeTrailingScope(path));
    // A graph instance follows its graph, with a ghost description while
    // the graph is missing.
    if (data->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>()) {
        m_referencedGraph = std::make_unique<ModuleReferencedGraphConnection>(*this, m_pluginDesc);
        m_referencedGraph->start();
    }
    // Without a description there is nothing to build connectors from and no signal to follow, so
    // the node stays bare.
    if (!m_pluginDesc)
        return;

    syncOutputConnectors();
    // The first connectors follow the description alone; from then on an
    // input also needs its parameter.
    syncInputs(false);
    // These lambdas capture this node unguarded. They are tracked so that the destructor can cut
    // them off before the connectors go away.
    track(m_pluginDesc->inputsChanged.connect([this] { syncInputConnectors(); }));
    connect(m_parametersController.get(), &ModuleParametersController::signalItemListChanged, this,
            &ModuleNodeController::syncInputConnectors);
    track(m_pluginDesc->outputsChanged.connect([this] { syncOutputConnectors(); }));
    track(m_pluginDesc->inputRenamed.connect(
        [this](const std::string& oldName, const std::string& newName) { renameInput(oldName, newName); }));
    track(m_pluginDesc->outputRenamed.connect(
        [this](const std::string& oldName, const std::string& newName) { renameOutput(oldName, newName); }));
    // A graph input added for this node rebuilds its range checking: the
    // graph controller relays the inputs listener's announcement to the
    // node of the record alone.
    updateRangeChecking();
}

ModuleNodeController::~ModuleNodeController()
{
    // The error provider was built on the ranged value controller, so it goes first.
    m_rangeErrorProvider.reset();
    m_rangedValueController.reset();
    // Description subscriptions end before the connectors they update.
    SignalTracker::clear();
}

Ptv::MVXDataControl::GraphController* ModuleNodeController::getReferencedGraphController() const
{
    return m_referencedGraph ? m_referencedGraph->getReferencedGraphController() : nullptr;
}

std::shared_ptr<ModuleParameterController> ModuleNodeController::getParameterController(const std::string& name) const
{
    return m_parametersController ? m_parametersController->getParameterController(name) : nullptr;
}

void ModuleNodeController::resetParameterValue(const std::string& name)
{
    const auto parameter = getParameterController(name);
    const auto property = getInputPropertyDesc(name);
    if (parameter && property)
        parameter->setValue(property->getDefaultValue(), true);
}

void ModuleNodeController::updateRangeChecking()
{
    // The old provider is dropped before anything else changes, so it never watches a ranged value
    // that is being replaced.
    m_rangeErrorProvider.reset();
    std::shared_ptr<ModuleRangedValueController> rangedValue;
    const ModuleGraphIOListener::GraphIO* record =
        m_moduleGraphController ? m_moduleGraphController->getGraphInputEntry(this) : nullptr;
    // Range checking covers the first parameter alone, the same one isRangedOperand compares
    // against.
    const auto parameter = m_parametersController ? m_parametersController->getParameterController(0) : nullptr;
    if (record && record->annotationListController && parameter) {
        // The checking starts anew: range annotations stored since the
        // record was made are taken in.
        record->annotationListController->adoptAnnotations();
        rangedValue = std::make_shared<ModuleRangedValueController>(parameter, record->annotationListController);
        // Without an error manager the ranged value is still created and kept; only the reporting
        // of range errors is left out.
        const auto managers = Ptv::Core::ComponentsTable::getComponents<Ptv::MVXDataControl::Errors::ErrorMgr>();
        if (!managers.isEmpty())
            m_rangeErrorProvider =
                std::make_unique<Errors::ModuleNodeErrorProviderCheckRanges>(managers.front(), this, rangedValue);
    }
    // When the node is no longer a graph input, or has no first parameter, the local pointer is
    // still null here, so this assignment also switches off an earlier range check.
    m_rangedValueController = std::move(rangedValue);
}

std::shared_ptr<ModuleRangedValueController> ModuleNodeController::getRangedValueController()
{
    // The controller is made on demand. For a node that does not qualify it stays null, so each
    // call tries again and picks up a later exposure.
    if (!m_rangedValueController)
        updateRangeChecking();
    return m_rangedValueController;
}

ModuleNodeController* ModuleNodeController::create(const MDLNodeBox& node, ModuleGraphController* graphController)
{
    // A node outside the document tree gets no controller. The specialised instance controller is
    // tried next, and the general class is used only when that declines.
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    if (ModuleNodeController* compositing = createMVXInstanceController(node, graphController))
        return compositing;
    return new ModuleNodeController(node, graphController);
}

bool ModuleNodeController::isRangedOperand(const Zel::MDLData::Content::MDLOperandBase* operand)
{
    // The search climbs from the operand to its node and from there to the node's controller. The
    // answer is true only if that node is a graph input and its first parameter currently uses
    // this very operand object; an equal value in another object does not count.
    MDLGraphNode* nodeData = operand ? Ptv::Data::findParent<MDLGraphNode>(operand) : nullptr;
    const ModuleNodeController* node = nodeData ? findController(MDLNodeBox(nodeData)) : nullptr;
    if (!node || !node->m_moduleGraphController || !node->m_moduleGraphController->getGraphInputEntry(node))
        return false;
    const auto parameter = node->m_parametersController ? node->m_parametersController->getParameterController(0)
                                                        : nullptr;
    return parameter && parameter->getOperand().get() == operand;
}

ModuleNodeController* ModuleNodeController::findController(const MDLNodeBox& node)
{
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    // The path runs from the node to its graph, to the graph's controller and back down to the
    // node's controller. A step that finds nothing gives null, as does a node controller of
    // another class.
    MDLGraph* graph = Ptv::Data::findParent<MDLGraph>(node.get());
    ModuleGraphController* graphController =
        graph ? ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph)) : nullptr;
    if (!graphController)
        return nullptr;
    return dynamic_cast<ModuleNodeController*>(
        graphController->findNodeController(ModuleGraphController::ObjectBox(node.get())));
}

MDLGraphNode* ModuleNodeController::getMDLNode() const
{
    // The cast is unchecked. It holds because the constructor accepts only an MDL node box and
    // passes that same object to the base.
    return static_cast<MDLGraphNode*>(getNodeData());
}

ModuleNodeController::MDLNodeBox ModuleNodeController::getNodeBox() const
{
    return MDLNodeBox(getMDLNode());
}

std::string ModuleNodeController::getPluginIdentifier() const
{
    return m_pluginDesc ? m_pluginDesc->getIdentifier() : std::string();
}

std::unordered_map<std::string, std::uint32_t> ModuleNodeController::outputBridgingUids() const
{
    std::unordered_map<std::string, std::uint32_t> uids;
    const MDLGraphNode* node = getMDLNode();
    if (!node)
        return uids;
    // Only the two instance kinds store output uids. For other implementations the map stays
    // empty, and syncOutputConnectors then creates their outputs with uid 0.
    const Ptv::MVXData::Content::OutputBridgings* bridgings = nullptr;
    if (const auto* instance = node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>())
        bridgings = &instance->outputBridgings;
    else if (const auto* graphInstance = node->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>())
        bridgings = &graphInstance->outputBridgings;
    if (!bridgings)
        return uids;
    uids.reserve(bridgings->size());
    // If two entries share an identifier, emplace keeps the first one's uid.
    for (const auto* bridging : bridgings->items())
        uids.emplace(bridging->identifier.value(), bridging->uid.value());
    return uids;
}

// ---- Node-controller questions -------------------------------------------

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleNodeController::getInputPropertyDesc(const std::string& name) const
{
    return m_pluginDesc ? m_pluginDesc->getInputs().get(name) : nullptr;
}

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleNodeController::getOutputPropertyDesc(const std::string& name) const
{
    return m_pluginDesc ? m_pluginDesc->getOutputs().get(name) : nullptr;
}

ConnectorTypeRecord ModuleNodeController::getInputType(const std::string& inputName) const
{
    const auto property = getInputPropertyDesc(inputName);
    // An input that is unknown or has no type yields an empty type name, whereas getOutputType
    // yields "*" in the same situation.
    if (!property || property->getType().isEmpty())
        return namedType({});
    return namedType(property->getType().toString());
}

ConnectorTypeRecord ModuleNodeController::getOutputType(const std::string& outputName) const
{
    const auto property = getOutputPropertyDesc(outputName);
    if (!property || property->getType().isEmpty())
        return namedType("*");
    return namedType(property->getType().toString());
}

bool ModuleNodeController::canConnect(Ptv::MVXDataControl::NodeController* target,
                                      const std::string& inputIdentifier, std::uint32_t outputUid) const
{
    auto* moduleTarget = dynamic_cast<ModuleNodeController*>(target);
    // The uid is translated to the output's identifier here, because the overload that decides
    // works with names.
    const OutputConnectorController* output = getOutputConnectorControllerByUid(outputUid);
    if (!moduleTarget || !output)
        return false;
    return canConnect(output->getIdentifier(), inputIdentifier, moduleTarget);
}

bool ModuleNodeController::canConnect(const std::string& outputName, const std::string& inputName,
                                      ModuleNodeController* target) const
{
    if (!target)
        return false;
    // A parameter that refuses connections settles the matter before any plug-in rule is asked. An
    // input without a parameter passes this test.
    if (const auto parameter = target->getParameterController(inputName); parameter && !parameter->getAcceptConnection())
        return false;
    InputConnectorController* input = target->getInputConnectorController(inputName);
    if (!input)
        return false;
    // Acceptance by the target's own connection rules is final: it comes before the test for an
    // existing link and needs no node generator. A refusal decides nothing and falls through to
    // the general tests.
    if (target->m_pluginDesc && m_pluginDesc
        && target->m_pluginDesc->getConnectionRules().acceptsConnection(inputName, *m_pluginDesc, outputName))
        return true;
    // The same output may not feed the same input twice. Another output of this node, or a
    // same-named output of another node, does not count as a duplicate.
    for (const Ptv::MVXDataControl::ConnectorController* peer : input->getConnectedNodes()) {
        if (peer->getNodeController() == this && peer->getIdentifier() == outputName)
            return false;
    }
    if (!m_moduleGraphController)
        return false;
    // The generator is only looked up to see whether one exists, but the lookup takes a non-const
    // node, hence the cast in this const method.
    return m_moduleGraphController->getNodeGenerator(const_cast<ModuleNodeController*>(this),
                                                     getOutputConnectorIndex(outputName), target, inputName)
        != nullptr;
}

QString ModuleNodeController::getIdentifier() const
{
    // The description is tested before the exposure record, so an exposed node without a
    // description has an empty identifier. getLabel asks the record first and can still return a
    // name in that case.
    if (!m_pluginDesc)
        return {};
    if (const auto* record = exposedRecordOf(*this))
        return QString::fromStdString(record->currentName());
    // Without a module path (a graph URL, say) the identifier is its own
    // short form.
    const std::string& identifier = m_pluginDesc->getIdentifier();
    if (Ptv::Module::getModuleName(identifier).empty())
        return QString::fromStdString(Ptv::Module::removeSignature(identifier));
    return QString::fromStdString(Ptv::Module::getSimpleNameWithoutSignature(identifier));
}

QString ModuleNodeController::getLabel() const
{
    if (const auto* record = exposedRecordOf(*this)) {
        // An exposed node shows the display name from its annotations and falls back to the
        // record's current name when that is empty or there is no annotation controller.
        const QString displayName =
            record->annotationListController ? record->annotationListController->getDisplayName() : QString();
        return displayName.isEmpty() ? QString::fromStdString(record->currentName()) : displayName;
    }
    if (!m_pluginDesc)
        return {};
    // The display name serves as the translation key in the "QObject" context. Qt returns the text
    // unchanged when it has no translation for it.
    return QCoreApplication::translate("QObject", m_pluginDesc->getMetadata().getDisplayName().c_str());
}

QString ModuleNodeController::getDescription() const
{
    // For an exposed node the annotations alone decide: an empty description there is returned as
    // it is, without falling back to the plug-in's text.
    if (const auto* record = exposedRecordOf(*this))
        return record->annotationListController ? record->annotationListController->getDescription() : QString();
    if (!m_pluginDesc)
        return {};
    return QString::fromStdString(m_pluginDesc->getMetadata().getDescription());
}

void ModuleNodeController::getInputLabelAndDescription(const std::string& name, QString& label,
                                                       QString& description) const
{
    readPropertyLabelAndDescription(getInputPropertyDesc(name).get(), name, label, description);
}

void ModuleNodeController::getOutputLabelAndDescription(const std::string& name, QString& label,
                                                        QString& description) const
{
    readPropertyLabelAndDescription(getOutputPropertyDesc(name).get(), name, label, description);
}

bool ModuleNodeController::setParameterStringValue(const std::string&, const std::string&)
{
    return false;
}

void ModuleNodeController::isParameterVisible(const std::string& name, bool& visible) const
{
    const auto property = getInputPropertyDesc(name);
    // Without a description for this input the caller's value is left untouched, so the caller's
    // default applies.
    if (!property)
        return;
    // Any non-empty text under the hidden key hides the parameter; its content is not interpreted.
    visible = property->getMetadata().isVisible() && property->getMetadata().get("gui::properties_hidden").empty();
}

void ModuleNodeController::onDownstreamConnectionChanged(const Ptv::Data::DataMessage&)
{
}

void ModuleNodeController::onNodeMessage(const Ptv::Data::DataMessage&)
{
}

// ---- Root node and exposure ----------------------------------------------

bool ModuleNodeController::isRootNode() const
{
    return m_moduleGraphController && m_moduleGraphController->supportsRootNode()
        && m_moduleGraphController->getRootNodeController() == this;
}

bool ModuleNodeController::setAsRootNode()
{
    return m_moduleGraphController && m_moduleGraphController->setAsRootNode(this);
}

bool ModuleNodeController::canBeGraphInput() const
{
    return m_pluginDesc && m_moduleGraphController && m_moduleGraphController->canBeGraphInput(m_pluginDesc);
}

bool ModuleNodeController::canBeGraphOutput() const
{
    return m_pluginDesc && m_moduleGraphController && m_moduleGraphController->canBeGraphOutput(m_pluginDesc);
}

bool ModuleNodeController::isGraphInput() const
{
    return m_moduleGraphController && m_moduleGraphController->getGraphInputEntry(this);
}

void ModuleNodeController::setIsGraphInput(bool expose)
{
    // Asking for the current state is a no-op, so no empty undo step is made. The second test
    // applies to both directions and also ensures that the graph controller used in the edit below
    // is not null.
    if (expose == isGraphInput() || !canBeGraphInput())
        return;
    const QString undoText = expose ? QCoreApplication::translate("QObject", "Expose Node")
                                    : QCoreApplication::translate("QObject", "Don't expose Node");
    const Ptv::Core::LifeGuard alive(this);
    Ptv::MVXDataControl::GraphEdits::run(
        [this, expose](Ptv::Data::ModificationContext& context) {
            MDLGraph* graph = m_moduleGraphController->getGraph();
            const std::uint32_t uid = getNodeUid();
            if (!graph)
                return true;
            if (expose) {
                // The name comes from the node's first input or output name and is made unique
                // among the live graph inputs. An empty name becomes "constant".
                const QString name = makeUniqueGraphInputIdentifier(
                    m_moduleGraphController,
                    QString::fromStdString(m_moduleGraphController->getGraphIOName(this, 0)));
                // The new input is filled in completely before it joins the graph, using setters
                // that take no modification context.
                auto* input = new MDLInput();
                input->nodeUid.setValueNoHistory(uid);
                input->identifier.setValueNoHistory(name.toStdString());
                // The annotation is assembled from the inside out: a typed boolean operand goes
                // into the annotation, and the annotation into the input, all before the input is
                // inserted.
                if (isExposedVisibleByDefault()) {
                    const Ptv::Module::Value visible = Ptv::Module::Value::DataT<bool>::create(true);
                    auto* operand = new Zel::MDLData::Content::MDLOperandValue();
                    operand->type.setValueNoHistory(visible.getType().toString());
                    operand->value.setValueNoHistory(visible.toTypedString(nullptr, true));
                    auto* annotation = new Zel::MDLData::Content::MDLAnnotation();
                    annotation->mdlPath.setValueNoHistory(
                        Zel::MDLData::MDLAnnotationNames::databaseName("visible_by_default"));
                    annotation->arguments.pushBackNoHistory(operand);
                    input->annotations.pushBackNoHistory(annotation);
                }
                // This insertion is the one change of the expose branch made with the modification
                // context. Listeners therefore meet an input that already has its node uid, name
                // and annotations.
                graph->inputs.pushBack(context, input);
            } else {
                // The loop stops right after the erase, so it does not continue over a list that
                // has just changed. Only the first input that refers to this node is removed.
                for (MDLInput* input : graph->inputs.items()) {
                    if (input->nodeUid.value() == uid) {
                        graph->inputs.eraseObject(context, input);
                        break;
                    }
                }
            }
            return true;
        },
        undoText);
    // A slot of the graph's input announcements may have ended this node,
    // or its graph.
    if (!alive)
        return;
    // The edit has added or removed the record that range checking depends on, so the check is
    // rebuilt before the view is told to refresh.
    updateRangeChecking();
    Q_EMIT guiInfosChanged();
}

// ---- Connectors ----------------------------------------------------------

void ModuleNodeController::syncInputConnectors()
{
    syncInputs(true);
}

void ModuleNodeController::syncInputs(bool checkParameters)
{
    // Each removal, insertion and move is announced: a slot may take
    // connectors out, change the description or end this node. The walks go
    // through copies and stop once the node is gone.
    const Ptv::Core::LifeGuard alive(this);
    // A connector is stale when the description no longer has its input. In later passes it is
    // also stale when its parameter is missing. Without a description every connector is stale.
    const auto isStale = [this, checkParameters](const InputConnectorController* connector) {
        return !m_pluginDesc || !m_pluginDesc->getInputs().get(connector->getIdentifier())
            || (checkParameters && !getParameterController(connector->getIdentifier()));
    };
    for (const QList<InputConnectorController*> inputs = getInputConnectorControllers();
         InputConnectorController* connector : inputs) {
        // The order of these tests matters: an earlier removal may have run a slot that took this
        // connector out, so its membership is confirmed before it is dereferenced. A false result
        // from the deletion ends the whole pass.
        if (holdsConnector(connector) && isStale(connector) && !deleteInputConnectorController(connector))
            return;
    }
    // The local shared pointer keeps the description alive even if a slot replaces the member
    // during the walk.
    const std::shared_ptr<Ptv::Module::PluginDesc> desc = m_pluginDesc;
    if (!desc)
        return;
    // The node's own lookups by name follow its list as slots change it.
    const QList<InputConnectorController*>& inputs = getInputConnectorControllers();
    // The walk puts connectors into description order in place. With connectors a, c and a
    // description listing c, b, a: c moves to 0 giving c, a; b is inserted at 1 giving c, b, a; a
    // already matches at 2. Connectors in the right place are left alone and cause no
    // announcement.
    int position = 0;
    for (const auto ordered = desc->getInputs().getOrdered(); const auto& property : ordered) {
        if (!property->getMetadata().isVisible())
            continue;
        const std::string& name = property->getName();
        if (position < inputs.size() && inputs[position]->getIdentifier() == name) {
        } else if (InputConnectorController* existing = getInputConnectorController(name)) {
            // Slots may have shortened the list and skipped inputs leave it shorter than the
            // position, so the target is capped at the last valid index.
            moveInputConnectorController(existing, std::min<int>(position, int(inputs.size()) - 1));
        } else if (!checkParameters || getParameterController(name)) {
            auto* connector = new InputConnectorController(this, name);
            // An input without its parameter is skipped but still advances the position. If p has
            // none in p, q, r and the list is empty, q arrives with position 1 and goes in at
            // min(1, 0) = 0, then r at min(2, 1) = 1.
            insertInputConnectorController(connector, std::min<int>(position, int(inputs.size())));
        }
        // The list reference belongs to this node, so this must be tested before the next turn of
        // the loop reads it.
        if (!alive)
            return;
        ++position;
    }
}

void ModuleNodeController::syncOutputConnectors()
{
    const Ptv::Core::LifeGuard alive(this);
    for (const QList<OutputConnectorController*> outputs = getOutputConnectorControllers();
         OutputConnectorController* connector : outputs) {
        // As with inputs, membership is tested before the connector is used. Outputs have no
        // parameter, so the description alone decides whether they stay.
        if (holdsConnector(connector)
            && (!m_pluginDesc || !m_pluginDesc->getOutputs().get(connector->getIdentifier()))
            && !deleteOutputConnectorController(connector))
            return;
    }
    const std::shared_ptr<Ptv::Module::PluginDesc> desc = m_pluginDesc;
    if (!desc)
        return;
    const QList<OutputConnectorController*>& outputs = getOutputConnectorControllers();
    std::unordered_map<std::string, std::uint32_t> bridgingUids;
    bool bridgingsRead = false;
    int position = 0;
    for (const auto ordered = desc->getOutputs().getOrdered(); const auto& property : ordered) {
        if (!property->getMetadata().isVisible())
            continue;
        const std::string& name = property->getName();
        if (position < outputs.size() && outputs[position]->getIdentifier() == name) {
        } else if (OutputConnectorController* existing = getOutputConnectorController(name)) {
            moveOutputConnectorController(existing, std::min<int>(position, int(outputs.size()) - 1));
        } else {
            // The stored uids are read at most once per pass, and only when an output is really
            // missing, so a pass that merely reorders builds no map.
            if (!bridgingsRead) {
                bridgingUids = outputBridgingUids();
                bridgingsRead = true;
            }
            const auto uid = bridgingUids.find(name);
            // An output with no stored bridging starts with uid 0. The identifier is set before
            // the insertion, so that slots hearing of the new connector can already find it by
            // name.
            auto* connector = new OutputConnectorController(this, uid == bridgingUids.end() ? 0 : uid->second);
            connector->setIdentifier(name);
            insertOutputConnectorController(connector, std::min<int>(position, int(outputs.size())));
        }
        if (!alive)
            return;
        ++position;
    }
}

void ModuleNodeController::renameInput(const std::string& oldName, const std::string& newName)
{
    // The existing connector is relabelled instead of being removed and created again, so the
    // object and its place in the list survive. An input that has no connector is ignored.
    InputConnectorController* connector = getInputConnectorController(oldName);
    if (!connector)
        return;
    connector->setIdentifier(newName);
    Q_EMIT inputTypeChanged();
}

void ModuleNodeController::renameOutput(const std::string& oldName, const std::string& newName)
{
    OutputConnectorController* connector = getOutputConnectorController(oldName);
    if (!connector)
        return;
    connector->setIdentifier(newName);
    Q_EMIT outputTypeChanged();
}

// ---- Connections ---------------------------------------------------------

void ModuleNodeController::handleConnectionsMessage(const Ptv::Data::DataMessage& message)
{
    MDLGraphNode* node = getMDLNode();
    // Only a message about this node's own connection list is replayed. Others, including those
    // notifyTypeChanged forwards from another node, skip the block and go straight to
    // onNodeMessage.
    if (node && message.object.get() == &node->connections) {
        std::vector<std::uint32_t> touched;
        Ptv::Data::ChildChangeReplay::ChildCursor connections(node->connections);
        Ptv::Data::ChildChangeReplay::Steps steps;
        steps.insert = [&](std::size_t at, std::size_t content) {
            // An entry that is not a connection is recorded as uid 0 rather than left out, because
            // a gap would shift later positions in the mirror.
            const auto* connection = dynamic_cast<const Ptv::MVXData::Content::Connection*>(connections.at(content));
            const std::uint32_t uid = connection ? connection->connRef.value() : 0;
            m_connectedSourceUids.insert(m_connectedSourceUids.begin() + std::ptrdiff_t(at), uid);
            touched.push_back(uid);
        };
        steps.remove = [&](std::size_t at) {
            // A removed connection can no longer be read from the node, so the mirror is where its
            // source uid is still known. It must be noted before the erase.
            touched.push_back(m_connectedSourceUids[at]);
            m_connectedSourceUids.erase(m_connectedSourceUids.begin() + std::ptrdiff_t(at));
        };
        // The target position counts after the removal: moving 0 to 2 in 5, 7, 9 gives 7, 9 and
        // then 7, 9, 5. A move notes no source as touched, since the set of connected nodes is the
        // same.
        steps.move = [&](std::size_t from, std::size_t to) {
            const std::uint32_t uid = m_connectedSourceUids[from];
            m_connectedSourceUids.erase(m_connectedSourceUids.begin() + std::ptrdiff_t(from));
            m_connectedSourceUids.insert(m_connectedSourceUids.begin() + std::ptrdiff_t(to), uid);
        };
        // The whole change is applied to the mirror before a source is told, so slots run against
        // a finished mirror.
        Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
        // Each source node announces what it heard: a slot may end this
        // node, or the graph with it.
        // One that throws tells no fewer sources: it leaves at the end.
        const Ptv::Core::LifeGuard alive(this);
        Ptv::Core::FirstFailure failure;
        for (const std::uint32_t uid : touched) {
            if (!alive)
                break;
            // The source is looked up by uid at the moment it is told, since it may have been
            // deleted along with the connection. A missing node, or one of another class, is
            // passed over.
            auto* source = m_moduleGraphController
                ? dynamic_cast<ModuleNodeController*>(m_moduleGraphController->findNodeController(uid))
                : nullptr;
            if (source) {
                const Ptv::Data::DataMessage downstream(&node->connections, message.context);
                failure.run([&] { source->onDownstreamConnectionChanged(downstream); });
            }
        }
        // A failure kept from the loop is thrown here, after the other sources were told, and in
        // that case this node's own onNodeMessage is not reached.
        failure.rethrow();
        if (!alive)
            return;
    }
    onNodeMessage(message);
}

namespace {

/// The type changes passed downstream on this thread: the nodes told by a
/// node whose type changed while another change is being passed on are
/// taken in turn by the outermost one before it returns, so that a chain
/// of nodes as long as the graph costs no stack frame per node.
struct TypeChangeWave
{
    bool running = false;
    std::deque<std::function<void()>> steps;
};

TypeChangeWave& typeChangeWave()
{
    // Each thread has its own wave, so the flag and the queue need no lock.
    static thread_local TypeChangeWave wave;
    return wave;
}

} // namespace

void ModuleNodeController::notifyTypeChanged(const Ptv::Data::DataMessage& message)
{
    // The nodes fed by the first output, held weakly: each one hears the
    // change and may call out in turn.
    std::vector<QPointer<ModuleNodeController>> targets;
    // Only the first output passes the change on; nodes connected to other outputs are not told
    // here.
    const QList<OutputConnectorController*>& outputs = getOutputConnectorControllers();
    if (!outputs.isEmpty()) {
        for (const QList<Ptv::MVXDataControl::ConnectorController*> peers = outputs.front()->getConnectedNodes();
             Ptv::MVXDataControl::ConnectorController* peer : peers) {
            if (auto* target = dynamic_cast<ModuleNodeController*>(peer->getNodeController()))
                targets.emplace_back(target);
        }
    }
    TypeChangeWave& wave = typeChangeWave();
    if (wave.running) {
        // The change under way takes these in turn: the nodes told, then the
        // announcement of this one.
        for (const QPointer<ModuleNodeController>& target : targets) {
            // The message is captured by value because the step runs after this call has returned,
            // when the caller's message may no longer exist.
            wave.steps.push_back([target, message] {
                if (target)
                    target->handleConnectionsMessage(message);
            });
        }
        const QPointer<ModuleNodeController> self(this);
        // Queued behind its targets, this announcement keeps the order of the outermost call: the
        // fed nodes hear first, then the node's own signal is sent.
        wave.steps.push_back([self] {
            if (self)
                Q_EMIT self->outputTypeChanged();
        });
        return;
    }
    // The flag is set before the first target is told, so that a nested call queues its work
    // instead of recursing. The guard below also clears it on an exception; if it stayed set,
    // later changes on this thread would be queued with nobody to run them.
    wave.running = true;
    // A step that throws drops the steps left.
    const auto end = qScopeGuard([&wave] {
        wave.running = false;
        wave.steps.clear();
    });
    const Ptv::Core::LifeGuard alive(this);
    // Direct targets are told here, and whatever they queue waits until the last of them has been
    // reached.
    for (const QPointer<ModuleNodeController>& target : targets) {
        if (target)
            target->handleConnectionsMessage(message);
    }
    // A step may append more steps, so the queue is tested afresh each time. In a chain A, B, C
    // where B passes the change on, B queues "tell C" and "announce B"; A runs both here and
    // announces itself last. The step is moved out and popped before it runs, so the queue is free
    // to change meanwhile.
    while (!wave.steps.empty()) {
        const std::function<void()> step = std::move(wave.steps.front());
        wave.steps.pop_front();
        step();
    }
    // The queue is drained even if this node has died in the meantime, because the steps belong to
    // other nodes. Only its own signal depends on it being alive.
    if (alive)
        Q_EMIT outputTypeChanged();
}

void ModuleNodeController::setIsNodeOfInterest(bool nodeOfInterest)
{
    if (m_nodeOfInterest == nodeOfInterest)
        return;
    // The value is stored before the signal, so slots that read it back see the new state, and the
    // test above keeps a repeated value silent.
    m_nodeOfInterest = nodeOfInterest;
    Q_EMIT isNodeOfInterestChanged();
}

} // namespace Zel::ModuleDataControl
