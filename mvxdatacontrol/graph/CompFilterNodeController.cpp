/*
 * Builds a filter node's connectors and parameter controllers from the library's description of
 * the filter and the outputs stored in the node, then keeps the node's type in step with what it
 * is connected to. Types arriving from connected outputs and changes of the filter's switches meet
 * in onConnectedOutputTypeChanged, which decides between colour (1) and greyscale (2);
 * applyOutputType then writes the output type and `colorswitch` together. Such a write can come
 * back through the parameter listener, and the early return for an unchanged type ends that loop.
 * Without a description m_filter stays null, and the methods fall back to stored data or neutral
 * answers.
 */
#include "mvxdatacontrol/graph/CompFilterNodeController.h"

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/VisibleConnectionsController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompFilter;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;

CompFilterNodeController::CompFilterNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    CompNode* data = node.get();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    DataDescAccessor* library = DataDescAccessor::instance();
    // m_filter stays null when the node has no filter, the library is not there or the name is
    // unknown to it; the code below and the other methods test for that.
    if (filter && library && library->getFilters())
        m_filter = library->getFilters()->getFilter(filter->filter.value());
    if (m_filter) {
        for (const auto& set : m_filter->parametersSets) {
            if (!set)
                continue;
            for (const Ptv::MVXData::Desc::Parameter* parameter : set->parameters) {
                // An identifier found in two sets gets one connector, from the set that comes
                // first. getParameterDesc searches in the same order, so connector and description
                // agree.
                if (!parameter->isConnectable || getInputConnectorController(parameter->identifier))
                    continue;
                auto* input = new InputConnectorController(this, parameter->identifier);
                input->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", parameter->label.c_str()));
                input->setDescription(
                    QCoreApplication::translate("Ptv::MVXData::Desc::Filters", parameter->description.c_str()));
                // Label, description and this property are set before the connector is inserted,
                // so code that reacts to the insertion finds it complete.
                if (parameter->flags & Ptv::MVXData::Desc::MAIN_INPUT)
                    input->setProperty(QStringLiteral("isPrimaryInput"), true);
                // A repeatable input is registered as a template for numbered copies; getInputType
                // maps a copy such as "input:3" back to it.
                if (parameter->flags & Ptv::MVXData::Desc::REPEATABLE_CONNECTOR)
                    addVariadicInputConnector(input);
                else
                    insertInputConnectorController(input, -1);
            }
        }
    }
    if (data) {
        // A single output gets the shared unique identifier; with two or more they are named by
        // position, "output0", "output1" and so on, whatever their uids are.
        const bool single = data->compOutputs.size() == 1;
        int index = 0;
        for (Ptv::Data::BaseObject* child : data->compOutputs) {
            auto* output = new OutputConnectorController(this, static_cast<CompOutput*>(child)->uid.value());
            output->setIdentifier(single ? uniqueFilterOutputIdentifier() : "output" + std::to_string(index));
            output->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output"));
            output->setDescription(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output Connector"));
            insertOutputConnectorController(output, -1);
            ++index;
        }
    }
    // Listening starts once the connectors exist, because the handlers read the node's type and
    // its primary input through them.
    watchOutputType();
    m_parametersListener.connect(this, &CompFilterNodeController::onParametersChanged);
    m_paramsArraysListener.connect([this](const Ptv::Data::DataMessage&) {
        invalidate();
        paramsArraysChanged();
    });
    if (filter) {
        filter->parameters.addListener(m_parametersListener);
        filter->paramsArrays.addListener(m_paramsArraysListener);
    }
    // The FX-map graph is part of what this filter computes, so a change inside it has to
    // invalidate this node. For other filter kinds the getter returns null and nothing is
    // connected.
    if (GraphController* fxMap = getFxMapGraphController())
        m_fxMapConnection = fxMap->graphChanged.connect([this] { invalidate(); });
    // Only curve filters watch their visible connections, since onCurveConnectionsChanged deals
    // with a switch of theirs alone.
    if (getFilterKind() == Ptv::MVXData::Desc::FILTER_CURVE && data) {
        m_visibleConnections = std::make_unique<VisibleConnectionsController>(data);
        QObject::connect(m_visibleConnections.get(), &VisibleConnectionsController::connectionsChangedSignal, this,
                         [this] { onCurveConnectionsChanged(); });
    }
    if (m_filter && getParametersController()) {
        // The common set first, then the filter's own parameters; the second
        // relative mode when the description holds parameters.
        bool hasParameters = false;
        // One parameter that is not connectable, in whichever set, is enough. A null set counts as
        // an empty list.
        for (const auto& set : m_filter->parametersSets) {
            for (const Ptv::MVXData::Desc::Parameter* parameter : set ? set->parameters
                                                                        : std::vector<Ptv::MVXData::Desc::Parameter*>())
                hasParameters = hasParameters || !parameter->isConnectable;
        }
        getParametersController()->createParameterControllers(
            {m_filter->getParametersSet("__common__"), m_filter->getMainParametersSet()}, hasParameters);
    }
}

// Defined here because destroying the unique_ptr member needs VisibleConnectionsController as a
// complete type.
CompFilterNodeController::~CompFilterNodeController() = default;

int CompFilterNodeController::getFilterKind() const
{
    // -1 stands for a missing description, so callers can compare the result with a kind without
    // testing m_filter first.
    return m_filter ? int(m_filter->kind) : -1;
}

const Ptv::MVXData::Desc::Parameter* CompFilterNodeController::getParameterDesc(const std::string& identifier) const
{
    if (!m_filter)
        return nullptr;
    for (const auto& set : m_filter->parametersSets) {
        if (set) {
            if (const Ptv::MVXData::Desc::Parameter* parameter = set->getParameter(identifier))
                return parameter;
        }
    }
    return nullptr;
}

ConnectorTypeRecord CompFilterNodeController::getInputType(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    if (!parameter) {
        // A numbered copy of a repeatable input has the template's type.
        const std::size_t colon = identifier.rfind(':');
        // The full name is tried first and only then cut at the last colon: "input:3" becomes
        // "input", while a described name that holds a colon itself is still found whole.
        if (colon != std::string::npos)
            parameter = getParameterDesc(identifier.substr(0, colon));
    }
    if (parameter && parameter->isConnectable)
        return ConnectorTypeRecord::fromFlags(parameter->type);
    // Reached for unknown identifiers and for parameters that are described but not connectable.
    return CompNodeController::getInputType(identifier);
}

ConnectorTypeRecord CompFilterNodeController::getOutputType(const std::string& identifier) const
{
    const int index = getOutputConnectorIndex(identifier);
    const auto& outputs = getOutputConnectorControllers();
    if (index < 0)
        return {};
    // The type is read from the stored output and not from the description, because
    // applyOutputType changes it there as connections change.
    CompOutput* output = getCompOutput(outputs.at(index)->getOutputUid());
    return output ? ConnectorTypeRecord::fromFlags(std::int32_t(output->compType.value())) : ConnectorTypeRecord();
}

bool CompFilterNodeController::hasVariableType(const std::string& identifier) const
{
    const ConnectorTypeRecord declared = getInputType(identifier);
    // The declared flags must contain the whole image mask; further bits make no difference. An
    // input that accepts just one image type is therefore fixed.
    return declared.kind == ConnectorTypeRecord::Flags &&
           (declared.typeFlags & ImageTypeMask) == ImageTypeMask;
}

bool CompFilterNodeController::followsNodeType(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    // The flag alone is not enough: an input declared with one fixed type doesn't follow the node.
    return parameter && (parameter->flags & Ptv::MVXData::Desc::FOLLOWS_MAIN_INPUT) && hasVariableType(identifier);
}

std::string CompFilterNodeController::getOutputIdentifier(std::uint32_t outputUid) const
{
    for (OutputConnectorController* output : getOutputConnectorControllers()) {
        if (output->getOutputUid() == outputUid)
            return output->getIdentifier();
    }
    // A uid without a connector gets the identifier that a single output would have.
    return uniqueFilterOutputIdentifier();
}

QString CompFilterNodeController::getIdentifier() const
{
    if (m_filter)
        return QString::fromStdString(m_filter->identifier);
    // With the filter unknown to the library, the name stored in the node still identifies it.
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    return filter ? QString::fromStdString(filter->filter.value()) : QString();
}

QString CompFilterNodeController::getLabel() const
{
    return getFilterLabel();
}

QString CompFilterNodeController::getDescription() const
{
    return m_filter ? QCoreApplication::translate("Ptv::MVXData::Desc::Filters", m_filter->description.c_str())
                    : QString();
}

ConnectorTypeRecord CompFilterNodeController::getNodeType() const
{
    // The same output that applyOutputType writes, so the test for an unchanged type in
    // onConnectedOutputTypeChanged sees the last value written.
    CompOutput* output = getCompOutput(0);
    return output ? ConnectorTypeRecord::fromFlags(std::int32_t(output->compType.value())) : ConnectorTypeRecord();
}

int CompFilterNodeController::primaryInputArrivedType() const
{
    const auto main = m_filter ? m_filter->getMainParametersSet() : nullptr;
    const Ptv::MVXData::Desc::Parameter* primary = main ? main->mainInput : nullptr;
    // 0 means that the primary input has no say: there is none, its type is fixed, or nothing is
    // connected to it. Other inputs may then decide.
    if (!primary || !hasVariableType(primary->identifier))
        return 0;
    InputConnectorController* connector = getInputConnectorController(primary->identifier);
    if (!connector || findConnectedControllers(connector).isEmpty())
        return 0;
    return connector->getConnectionInfo().maskedFlags(~0);
}

void CompFilterNodeController::onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                                            Ptv::Data::ModificationContext* context)
{
    // An unchanged type needs no write, which also stops the round trip through the parameter
    // listener. A record of 0 carries no type to follow.
    if (record == getNodeType() || record == ConnectorTypeRecord::fromFlags(0))
        return;
    // Only a colour or a greyscale image decides the type of an image
    // filter whose output follows its inputs.
    if (!m_filter || m_filter->outputTypes != ImageTypeMask)
        return;
    // Only the image bits are kept: 0 means the record holds no image type, the full mask that
    // colour or greyscale is still open.
    const int image = record.maskedFlags(ImageTypeMask);
    if (image == 0 || image == ImageTypeMask)
        return;
    // Once the primary input carries a type, only it decides.
    const int primary = primaryInputArrivedType();
    // With colour (1) on the primary input, a greyscale record (2) from a secondary input is
    // dropped here. The same test applies to calls from onParametersChanged.
    if (primary != 0 && !(record == ConnectorTypeRecord::fromFlags(primary)))
        return;
    // Undo and redo bring the stored type back themselves.
    if (!context || context->mode() == Ptv::Data::ModificationContext::HistoryMode)
        return;
    // Passes the image bits alone, because applyOutputType compares the flags with exactly 1 to
    // recognise colour.
    applyOutputType(*context, ConnectorTypeRecord::fromFlags(image));
}

void CompFilterNodeController::applyOutputType(Ptv::Data::ModificationContext& context,
                                               const ConnectorTypeRecord& record)
{
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    if (!data || !filter)
        return;
    // Written only when different, so a call that changes nothing adds no modification to the
    // context.
    if (CompOutput* output = getCompOutput(0); output && output->compType.value() != unsigned(record.typeFlags))
        output->compType.setValue(context, unsigned(record.typeFlags));
    // Filters without this switch need only the output type.
    if (!getParameterDesc("colorswitch"))
        return;
    const bool colour = record.typeFlags == 1;
    for (Ptv::Data::BaseObject* child : filter->parameters) {
        auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
        if (parameter->name.value() != "colorswitch")
            continue;
        // A switch held as anything but a constant boolean is left alone.
        auto* value = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>();
        if (value && value->value() != colour)
            value->setValue(context, colour);
        return;
    }
    // No switch is stored yet, so one is created. Name and value are filled in without history
    // while the parameter is still outside the tree; the insertion is the one recorded step, and
    // undoing it removes the parameter as a whole.
    auto* parameter = new Ptv::MVXData::Content::Parameter;
    parameter->name.setValueNoHistory("colorswitch");
    auto* value = new Ptv::MVXData::Content::ConstantValueBool;
    value->setValueNoHistory(colour);
    parameter->paramValue.setNoHistory(value);
    filter->parameters.pushBack(context, parameter);
}

// Gives the stored constant when there is one, and the described default when the node stores no
// such parameter. The result is empty when the stored value is not a constant boolean, a function
// for example, or when the filter has no such parameter; callers must not read that as false.
std::optional<bool> CompFilterNodeController::readSwitch(const std::string& identifier) const
{
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    if (filter) {
        for (Ptv::Data::BaseObject* child : filter->parameters) {
            auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
            if (parameter->name.value() != identifier)
                continue;
            if (auto* value = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>())
                return value->value();
            return std::nullopt;
        }
    }
    const Ptv::MVXData::Desc::Parameter* description = getParameterDesc(identifier);
    if (!description)
        return std::nullopt;
    return DataController::getDescDefaultBool(false, *description);
}

void CompFilterNodeController::onParametersChanged(const Ptv::Data::DataMessage& message)
{
    if (!m_filter || !isNodeAlive())
        return;
    if (m_filter->outputTypes == ImageTypeMask && getParameterDesc("colorswitch")) {
        const std::optional<bool> colour = readSwitch("colorswitch");
        // Without a constant value no type can be derived from the switch. This leaves the method,
        // so the curve check below is skipped too.
        if (!colour)
            return;
        // The message's context is passed on so that the type change is recorded in the same
        // modification as the switch that caused it. Without a context nothing is written.
        onConnectedOutputTypeChanged(ConnectorTypeRecord::fromFlags(*colour ? 1 : 2), message.context);
    }
    if (getFilterKind() == Ptv::MVXData::Desc::FILTER_CURVE) {
        // An exposed curve asks for greyscale (2), subject to the same conditions as a type
        // arriving over a connection.
        const std::optional<bool> exposed = readSwitch("exposecurve");
        if (exposed && *exposed)
            onConnectedOutputTypeChanged(ConnectorTypeRecord::fromFlags(2), message.context);
    }
}

// Turns a stored `exposecurve` off as soon as the node has a visible connection. Nothing is
// created when the switch isn't stored, unlike in applyOutputType.
void CompFilterNodeController::onCurveConnectionsChanged()
{
    // Undo and redo bring the switch back themselves.
    const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current();
    if (running && running->mode() == Ptv::Data::ModificationContext::HistoryMode)
        return;
    // What the user sees decides: a link drawn to a disabled node counts.
    if (!m_visibleConnections || m_visibleConnections->getVisibleConnections().empty())
        return;
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    if (!filter)
        return;
    for (Ptv::Data::BaseObject* child : filter->parameters) {
        auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
        if (parameter->name.value() != "exposecurve")
            continue;
        auto* value = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>();
        // A switch that is already off, or not a constant, needs no edit, so repeated signals
        // don't open further ones.
        if (!value || !value->value())
            return;
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ConstantValueBool> box(value);
        // The edit captures a box and not the raw pointer: if the value is gone when the edit
        // runs, nothing is written.
        GraphEdits::run(
            [box](Ptv::Data::ModificationContext& context) {
                if (auto* target = box.get())
                    target->setValue(context, false);
                return true;
            },
            QString());
        return;
    }
}

std::vector<Ptv::MVXData::Content::FuncGraph*> CompFilterNodeController::getFxMapParameterFunctions() const
{
    std::vector<Ptv::MVXData::Content::FuncGraph*> functions;
    // The kind is tested before the cast below, which takes the filter's first graph to be an
    // FxMapGraph without checking it.
    if (getFilterKind() != Ptv::MVXData::Desc::FILTER_FXMAPS)
        return functions;
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    if (!filter || filter->paramsGraphs.empty())
        return functions;
    auto* fxMap = static_cast<Ptv::MVXData::Content::FxMapGraph*>(filter->paramsGraphs.front());
    for (Ptv::Data::BaseObject* child : fxMap->paramsGraphDatas) {
        // Functions sit on the parameters of the data items inside the FX-map graph, one level
        // deeper than the node's own parameters; parameters holding plain values are passed over.
        for (Ptv::Data::BaseObject* item : static_cast<Ptv::MVXData::Content::FxMapData*>(child)->parameters) {
            auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(item);
            if (auto* function = parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>())
                functions.push_back(function);
        }
    }
    return functions;
}

bool CompFilterNodeController::parameterFunctionsContainAny(const VariableNames& names, VariableMemo& memo) const
{
    // The base class answers for the node itself; only when it finds nothing are the FX-map
    // functions searched. The same memo goes through the whole search.
    if (CompNodeController::parameterFunctionsContainAny(names, memo))
        return true;
    for (Ptv::MVXData::Content::FuncGraph* function : getFxMapParameterFunctions()) {
        FuncGraphController* graph = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function));
        // A function graph without a controller is passed over and counts as using none of the
        // names.
        if (graph && graph->usesAnyVariable(names, memo))
            return true;
    }
    return false;
}

bool CompFilterNodeController::hasParameterFunctions() const
{
    // Has to cover the same functions as parameterFunctionsContainAny; a source of functions added
    // to one belongs in the other.
    return CompNodeController::hasParameterFunctions() || !getFxMapParameterFunctions().empty();
}

GraphController* CompFilterNodeController::getFxMapGraphController() const
{
    if (getFilterKind() != Ptv::MVXData::Desc::FILTER_FXMAPS)
        return nullptr;
    CompNode* data = getCompNodeData();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    if (!filter || filter->paramsGraphs.empty())
        return nullptr;
    // Creates the listener on first use, so a call can have this side effect although the method
    // is const. The constructor relies on it to reach the graph's controller.
    GraphControllerListener* listener = GraphControllerListener::getOrCreate(filter->paramsGraphs.front());
    return listener ? listener->getController() : nullptr;
}

CompFilterNodeController* CompFilterNodeController::fromImplementation(
    const Ptv::Data::DataPointerBox<CompFilter>& implementation)
{
    CompFilter* data = implementation.get();
    // Climbs two levels: the filter's parent is the holder in the node, and the holder's parent is
    // the node. A filter outside a node ends in null at one of these steps, as does a node whose
    // controller is of another class.
    Ptv::Data::BaseObject* holder = data ? data->parent() : nullptr;
    auto* node = holder ? dynamic_cast<CompNode*>(holder->parent()) : nullptr;
    return node ? dynamic_cast<CompFilterNodeController*>(CompNodeController::findController(CompNodeBox(node)))
                : nullptr;
}

bool CompFilterNodeController::isPrimaryInputConnector(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    // The same flag from which the constructor sets the `isPrimaryInput` property, so the two
    // answers agree for a described input.
    return parameter && (parameter->flags & Ptv::MVXData::Desc::MAIN_INPUT);
}

bool CompFilterNodeController::isMixedTypeInput(const std::string& identifier) const
{
    const int type = getInputType(identifier).maskedFlags(~0);
    // The flags must equal one of these sums exactly; containing the bits is not enough. 258 is
    // 256 + 2, 2049 is 2048 + 1, and 2307 is the two together, so a plain 1, 2 or 3 is not mixed.
    return type == 258 || type == 2049 || type == 2307;
}

} // namespace Ptv::MVXDataControl
