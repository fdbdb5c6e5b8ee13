// Node creation in a compositing graph (one undoable edit each), the
// lookups of its node controllers and the exposure of a node parameter
// as a graph input.
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <string>

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParameterEditorId.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompNodeBuilder.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;

// ---- Commands ---------------------------------------------------------------------

template <typename T>
T* CompGraphController::findAddedNode(std::uint32_t uid) const
{
    // A uid of 0 stands for "nothing was created", so callers can pass their uid unconditionally.
    // A controller of another kind than T also gives null, through the cast.
    return uid == 0 ? nullptr : dynamic_cast<T*>(findNodeController(uid));
}

// The empty NodeEdit means there is no follow-up. The longer overload tests it as a boolean before
// calling it.
CompFilterNodeController* CompGraphController::addFilterNode(int filterKind)
{
    return addFilterNode(filterKind, NodeEdit(), commandText("Add Atomic Node"));
}

// The follow-up runs in the same edit as the creation, so node and follow-up make one step under
// undoText. Null comes back when no node was made, when the follow-up returned false, or when this
// controller was destroyed during the edit.
CompFilterNodeController* CompGraphController::addFilterNode(int filterKind, const NodeEdit& then,
                                                             const QString& undoText)
{
    // The edit captures this copy of the box instead of the controller and asks it for the graph
    // again when it runs, so it does not depend on the controller staying alive.
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    // A slot of the edit's announcements may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    // The follow-up and uid are captured by reference, and uid is read as soon as run returns. The
    // edit therefore has to execute within this call and must not be deferred.
    const bool done = GraphEdits::run(
        [graph, filterKind, &then, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            CompNode* node = data ? DataController::createCompFilterNode(context, *data, filterKind) : nullptr;
            // Without a follow-up a failed creation still reports true; uid stays 0, so the caller
            // gets null all the same. With a follow-up the edit reports false, since the work it
            // was asked to do could not be done.
            if (!node)
                return !then;
            auto* filter = node->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
            // An FX-Map filter gets its inner graph and a "paramset" node right away. The node has
            // to exist before rootNode is set, because rootNode refers to it by uid.
            if (filterKind == Ptv::MVXData::Desc::FILTER_FXMAPS && filter) {
                if (auto* fxMap = DataController::createFxMapGraph(context, *filter, std::string())) {
                    if (auto* root = DataController::createFxMapNode(context, *fxMap, "paramset"))
                        fxMap->rootNode.setValue(context, root->uid.value());
                }
            } else if (filterKind == Ptv::MVXData::Desc::FILTER_CURVE && filter) {
                // Creation may already have given the filter an "exposecurve" parameter. The scan
                // keeps a second one of the same name from being added.
                bool present = false;
                for (Ptv::Data::BaseObject* child : filter->parameters)
                    present = present || static_cast<Ptv::MVXData::Content::Parameter*>(child)->name.value() == "exposecurve";
                if (!present) {
                    // The parameter is filled while it is still outside the graph, hence the
                    // setters without history. Only the pushBack that attaches it goes through the
                    // context.
                    auto* parameter = new Ptv::MVXData::Content::Parameter;
                    parameter->name.setValueNoHistory("exposecurve");
                    auto* exposed = new Ptv::MVXData::Content::ConstantValueBool;
                    exposed->setValueNoHistory(true);
                    parameter->paramValue.setNoHistory(exposed);
                    filter->parameters.pushBack(context, parameter);
                    // The type of the first output changes only together with the added parameter.
                    // A node that already had "exposecurve" keeps the compType it was created
                    // with.
                    if (!node->compOutputs.empty())
                        static_cast<Ptv::MVXData::Content::CompOutput*>(node->compOutputs.front())
                            ->compType.setValue(context, 2u);
                }
            }
            // The follow-up comes last so that it sees the node with its filter-specific content
            // in place. If it refuses, uid is left at 0.
            if (then && !then(context, *node))
                return false;
            uid = node->uid.value();
            return true;
        },
        undoText);
    // The guard is tested before findAddedNode, which reads this object. The controller is looked
    // up by uid because the edit only handles data; it must have been made by the time run
    // returns.
    return done && alive ? findAddedNode<CompFilterNodeController>(uid) : nullptr;
}

NodeController* CompGraphController::addResourceNode(int filterKind, const QString& path)
{
    // Nothing is edited here: the request only carries the filter kind and the path, and the
    // builder does the creation on this graph with this controller. The result is the general
    // NodeController, so a caller needing a filter node has to cast.
    const CompNodeBuilder builder(GraphInstanceContext(GraphInstanceContext::Box(m_graph.get()), {}, {}), this);
    CompNodeBuilder::NodeRequest request;
    request.kind = CompNodeBuilder::AtomicNode;
    request.filter = filterKind;
    request.path = path;
    return builder.createNode(request);
}

// Creates the graph input and the node that shows it in one edit. The result is null if either
// could not be made.
CompInputNodeController* CompGraphController::addInputNode(const QString& identifier, unsigned int type,
                                                           const QList<Usage>& usages)
{
    const GraphBox graph = m_graph;
    // An empty identifier falls back to "input". The name is a request: the identifier finally
    // held is that of the created ParamInput.
    const QString name = identifier.isEmpty() ? QStringLiteral("input") : identifier;
    std::uint32_t uid = 0;
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, name, type, usages, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            ParamInput* input = DataController::createParamInput(context, data->paramInputs, type, true, name, 0,
                                                                 DataController::AppendIndex);
            // Returning early leaves uid at 0, which is how failure reaches the caller. The return
            // value of run is not looked at in this method.
            if (!input)
                return true;
            // The value read from the new input is written back to it as its constant value,
            // before usages and node are added.
            DataController::setConstantValue(context, *input, DataController::getValueAsAny(*input));
            for (const Usage& usage : usages)
                DataController::createUsage(context, input->usages, usage.name, usage.colorSpace, usage.components);
            // The node is created from the input, so it comes after the input is complete.
            if (CompNode* node = DataController::createInputNode(context, *data, *input, DataController::AppendIndex))
                uid = node->uid.value();
            return true;
        },
        commandText("Add Input Node"));
    return alive ? findAddedNode<CompInputNodeController>(uid) : nullptr;
}

// The instanced graph is captured as a box and handed on as it is. If createInstanceNode makes no
// node, uid stays 0 and the result is null.
CompInstanceNodeController* CompGraphController::addInstanceNode(const GraphBox& instanced)
{
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, instanced, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            if (CompNode* node = DataController::createInstanceNode(context, *data, instanced))
                uid = node->uid.value();
            return true;
        },
        commandText("Add Instance Node"));
    return alive ? findAddedNode<CompInstanceNodeController>(uid) : nullptr;
}

// Resolves the URL to a graph, then leaves the edit to the overload taking a box. No edit is
// started when the URL cannot be resolved.
CompInstanceNodeController* CompGraphController::addInstanceNode(const QString& url)
{
    Graph* data = m_graph.get();
    // The URL is resolved from the package list above this graph, so a graph that is not under a
    // PackagesList cannot add an instance this way.
    auto* root = data ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(data) : nullptr;
    if (!root)
        return nullptr;
    // A URL may lead to an object that is not a compositing graph; the cast turns that case, like
    // an unresolved URL, into null.
    auto* instanced = dynamic_cast<Graph*>(UrlTools::getBoxesFromUrl(root, url).get());
    if (!instanced)
        return nullptr;
    return addInstanceNode(GraphBox(instanced));
}

// Mirrors addInputNode: first the graph output, then the bridge node that refers to it, in one
// edit. An empty identifier becomes "output".
CompOutputNodeController* CompGraphController::addOutputNode(const QString& identifier, unsigned int type,
                                                             const QList<Usage>& usages)
{
    const GraphBox graph = m_graph;
    const QString name = identifier.isEmpty() ? QStringLiteral("output") : identifier;
    std::uint32_t uid = 0;
    const Ptv::Core::LifeGuard alive(this);
    GraphEdits::run(
        [graph, name, type, usages, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            GraphOutput* output =
                DataController::createGraphOutput(context, *data, name, 0, DataController::AppendIndex);
            if (!output)
                return true;
            // createGraphOutput is not given the type, so it is set here, before the bridge node
            // is built on the output.
            output->channels.setValue(context, type);
            for (const Usage& usage : usages)
                DataController::createUsage(context, output->usages, usage.name, usage.colorSpace, usage.components);
            // The uid kept is the node's, not the output's. To go from an output's uid to its
            // node, use findOutputNodeByOutputUid.
            if (CompNode* node =
                    DataController::createCompOutputBridge(context, *data, *output, DataController::AppendIndex))
                uid = node->uid.value();
            return true;
        },
        commandText("Add Output Node"));
    return alive ? findAddedNode<CompOutputNodeController>(uid) : nullptr;
}

// Finds or creates the graph input for a node parameter. The node is only read for its description
// and value; nothing here connects its parameter to the input, which is left to the caller. An
// existing input is returned as it is, so type and setValue matter only for a new one.
InputController* CompGraphController::exposeParameterAsInput(CompNodeController* node, const std::string& parameter,
                                                            const std::string& identifier, bool setValue,
                                                            unsigned int type)
{
    Graph* data = m_graph.get();
    // A null node and an unknown parameter name both end in a null description, and so in the
    // early return below.
    const Ptv::MVXData::Desc::Parameter* description = node ? node->getParameterDesc(parameter) : nullptr;
    if (!data || !m_inputs || !description)
        return nullptr;
    const std::string wanted = identifier.empty() ? parameter : identifier;
    // An input of that name already stands for the parameter; it is not
    // retyped nor given another value (it may serve other readers).
    if (TweakInputController* existing = m_inputs->findInputByIdentifier(wanted))
        return existing;
    if (EntryInputController* existing = m_inputs->findEntryInputByIdentifier(wanted))
        return existing;
    // A graph parameter of that name blocks the exposure.
    DataDescAccessor* library = DataDescAccessor::instance();
    // This test comes after the lookups of existing inputs, so an input already bearing the name
    // is still returned. Without a library or common parameters nothing is blocked.
    if (library && library->getCommonParameters() && library->getCommonParameters()->getParameter(wanted))
        return nullptr;
    // The parameter's own type is kept apart from the input's type because the conversion below
    // needs both as source and target.
    const unsigned int own = unsigned(description->type);
    // A type of 0 means "as the parameter": with own 16 and type 0 the input gets 16.
    unsigned int inputType = type != 0 && type != own ? type : own;
    // The replacement applies whether 258 was asked for or is the parameter's own type. With own
    // 258 and type 0, inputType becomes 256 while own stays 258, so the value is still converted
    // from 258 to 256.
    if (inputType == 258)
        inputType = 256;
    boost::any value = node->getParameterValue(parameter);
    // For type 16 a plain integer is wrapped in a one-element vector before conversion; 3 becomes
    // a Vec<int, 1> holding 3. The pointer form of any_cast yields null on a mismatch instead of
    // throwing, so a value of another kind passes through unchanged.
    if (own == 16) {
        if (const int* plain = boost::any_cast<int>(&value))
            value = Ptv::Data::Vec<int, 1>(*plain);
        else if (const unsigned int* wide = boost::any_cast<unsigned int>(&value))
            value = Ptv::Data::Vec<int, 1>(int(*wide));
    }
    boost::any converted;
    Ptv::MVXData::Desc::Type::convertValue(converted, int(inputType), value, int(own));
    // The record starts as a copy of the parameter's description; the type is then overwritten,
    // since the input may differ from the parameter.
    ParamInputStruct record(*description);
    record.setType(inputType);
    const QString editor = Ptv::MVXData::Desc::getEditorId(*description);
    // The test is for a null string, not an empty one: an empty but non-null editor id would still
    // be stored.
    if (!editor.isNull())
        record.guiProperties()["editorID"] = editor;
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    const Ptv::Core::LifeGuard alive(this);
    // The record and the converted value are captured by reference and the record is modified
    // inside, so both must outlive the edit, as they do while run executes it in this call.
    GraphEdits::run(
        [graph, &record, &converted, &uid, wanted, inputType, setValue](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            ParamInput* input = DataController::createParamInput(context, target->paramInputs, inputType,
                                                                 record.isConnectable(), QString::fromStdString(wanted),
                                                                 0, DataController::AppendIndex);
            if (!input)
                return false;
            // The record is about to be written over the input. It first takes the identifier and
            // uid the input really received, which may differ from the wanted name; otherwise the
            // write could replace them.
            record.setIdentifier(QString::fromStdString(input->identifier.value()));
            record.setUid(input->uid.value());
            // The node's value becomes the default only if asked for and if the conversion
            // produced something. In the other cases the default from the description stays.
            record.setDefaultValue(setValue && !converted.empty() ? converted : record.defaultValue());
            updateParamInputFromStruct(record, *input, context);
            uid = input->uid.value();
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::InputsController", "Add Input Tweak"));
    if (uid == 0 || !alive)
        return nullptr;
    // The new input may be handled by either kind of controller, so both are searched by uid,
    // tweaks first as in the lookup by name above.
    if (TweakInputController* tweak = m_inputs->findInputByUid(uid))
        return tweak;
    return m_inputs->findEntryInputByUid(uid);
}

// ---- Node lookups ------------------------------------------------------------------

NodeController* CompGraphController::findNodeController(const Ptv::Data::DataPointerBox<CompNode>& node) const
{
    const CompNode* data = node.get();
    if (!data)
        return nullptr;
    // The uid lookup is only a shortcut: its result counts if the controller really holds this
    // very node. If another node answers to the same uid, the walk below compares the data
    // pointers instead.
    NodeController* found = findNodeController(data->uid.value());
    if (found && found->getNodeData() == data)
        return found;
    for (NodeController* candidate : getNodeControllers()) {
        if (candidate->getNodeData() == data)
            return candidate;
    }
    return nullptr;
}

CompOutputNodeController* CompGraphController::findOutputNodeController(const QString& identifier) const
{
    for (NodeController* node : getNodeControllers()) {
        auto* output = dynamic_cast<CompOutputNodeController*>(node);
        // An output node that has no output controller is skipped before its identifier is asked
        // for. With equal identifiers the first node in list order wins.
        if (output && output->getOutputController() && output->getIdentifier() == identifier)
            return output;
    }
    return nullptr;
}

// Returns the first input node with that identifier, in the order of getNodeControllers, or null.
CompInputNodeController* CompGraphController::findInputNodeController(const QString& identifier) const
{
    for (NodeController* node : getNodeControllers()) {
        auto* input = dynamic_cast<CompInputNodeController*>(node);
        if (input && input->getIdentifier() == identifier)
            return input;
    }
    return nullptr;
}

CompOutputNodeController* CompGraphController::findOutputNodeController(const std::string& identifier) const
{
    return findOutputNodeController(QString::fromStdString(identifier));
}

CompInputNodeController* CompGraphController::findInputNodeController(const std::string& identifier) const
{
    return findInputNodeController(QString::fromStdString(identifier));
}

namespace {

// Keeps the order of the given list and drops nodes of other kinds. The result holds plain
// pointers and owns nothing.
template <typename T>
QList<T*> compGraphNodesOfKind(const QList<NodeController*>& nodes)
{
    QList<T*> result;
    for (NodeController* node : nodes) {
        if (auto* typed = dynamic_cast<T*>(node))
            result.append(typed);
    }
    return result;
}

} // namespace

// The index counts output nodes only: among filter, output A, input, output B, index 1 gives B.
// QList::value returns the null default for a negative or too large index.
CompOutputNodeController* CompGraphController::getOutputNodeController(int n) const
{
    return getOutputNodeControllers().value(n, nullptr);
}

// The filtered list is rebuilt on each call. For a loop, fetch getOutputNodeControllers once
// rather than combining the count with lookups by index.
int CompGraphController::getOutputNodeControllerCount() const
{
    return int(getOutputNodeControllers().size());
}

QList<CompOutputNodeController*> CompGraphController::getOutputNodeControllers() const
{
    return compGraphNodesOfKind<CompOutputNodeController>(getNodeControllers());
}

// As for outputs, the index is the rank among input nodes, not the position among all nodes of the
// graph.
CompInputNodeController* CompGraphController::getInputNodeController(int n) const
{
    return getInputNodeControllers().value(n, nullptr);
}

int CompGraphController::getInputNodeControllerCount() const
{
    return int(getInputNodeControllers().size());
}

QList<CompInputNodeController*> CompGraphController::getInputNodeControllers() const
{
    return compGraphNodesOfKind<CompInputNodeController>(getNodeControllers());
}

// Works on the graph data rather than on controllers, so it also finds a node that has no
// controller yet. The uid is that of the graph output, not of the node.
Ptv::Data::DataPointerBox<CompNode> CompGraphController::findOutputNodeByOutputUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->compNodes) {
        auto* node = static_cast<CompNode*>(child);
        // childAs gives null for a node with another implementation, which leaves just the output
        // bridges to compare.
        auto* bridge = node->compImplementation.childAs<Ptv::MVXData::Content::CompOutputBridge>();
        if (bridge && bridge->output.value() == uid)
            return Ptv::Data::DataPointerBox<CompNode>(node);
    }
    return {};
}

} // namespace Ptv::MVXDataControl
