#include "moduledatacontrol/SyncModuleMVXInstance.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/PropertyDesc.h"
#include "module/Type.h"
#include "module/Value.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/behavior/ListChanges.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/GraphAtomic.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/ParameterValueDefaults.h"

namespace Zel::ModuleDataControl::Behavior {

using Ptv::Data::DataMessage;
using Ptv::Data::DataPointerBox;
using Ptv::Data::ModificationContext;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::ParamInput;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

using TextAttribute = Ptv::Data::Attribute<std::string>;

/// One operand the node must have, with the value a new or reset operand
/// takes (its type is the one the operand must have).
struct ExpectedOperand
{
    std::string name;
    /// The identifier of the graph input the operand stands for; null for
    /// common and base parameters.
    DataPointerBox<TextAttribute> source;
    Value value;
};

std::shared_ptr<PropertyDesc> makeInternalProperty(const std::string& name, const Value& value)
{
    auto desc = std::make_shared<PropertyDesc>("$intern:" + name, value.getType());
    desc->setDefaultValue(value);
    return desc;
}

/// The module value of a package value; without one, the default of the
/// first module type the flags allow (empty when none maps).
Value syncValueFromPackage(const boost::any& packageValue, unsigned int typeFlags)
{
    if (!packageValue.empty()) {
        // A value whose text an operand cannot store as it is (the module
        // text writer refuses it, or XML cannot hold it) gives way to its
        // type's default: stored, it would read back as another value.
        Value value = Value::fromAny(packageValue);
        if (!value.isEmpty() && !storedValueText(value))
            return Value::createDefault(value.getType());
        return value;
    }
    const std::vector<Type> types = Ptv::MVXDataControl::getModuleTypes(int(typeFlags));
    return types.empty() ? Value() : Value::createDefault(types.front());
}

std::vector<ExpectedOperand> buildExpectedOperands(Graph& graph)
{
    std::vector<ExpectedOperand> expected;
    for (const auto& desc : SyncModuleMVXInstance::addCommonParameters())
        expected.push_back({desc->getName(), {}, desc->getDefaultValue()});

    Ptv::MVXDataControl::ParametersController::Sets sets;
    if (Ptv::MVXDataControl::DataDescAccessor* library = Ptv::MVXDataControl::DataDescAccessor::instance())
        sets.push_back(library->getCommonParameters());
    const Ptv::MVXDataControl::ParametersController parameters(
        Ptv::MVXDataControl::ParametersController::ParameterListBox(&graph.baseParameters), sets, false);
    for (const Ptv::MVXDataControl::ParameterController* parameter : parameters.getParameterControllers()) {
        const Ptv::MVXData::Desc::Parameter* description = parameter->getParameterDesc();
        if (!description)
            continue;
        const std::string prefix = parameter->getParametersSetKind() == 0 ? "$" : "";
        expected.push_back(
            {prefix + description->identifier, {}, syncValueFromPackage(parameter->getValue(), parameter->getType())});
    }

    // Value inputs first, then connectable ones, each in list order.
    for (const bool connectable : {false, true}) {
        for (ParamInput* input : graph.paramInputs.items()) {
            if (input->isConnectable.value() != connectable)
                continue;
            expected.push_back({input->identifier.value(), DataPointerBox<TextAttribute>(&input->identifier),
                                syncValueFromPackage(Ptv::MVXDataControl::getParameterValueOrDefault(*input),
                                                     input->type.value())});
        }
    }
    return expected;
}

} // namespace

class SyncModuleMVXInstance::Impl
{
public:
    Impl()
    {
        pathListener.connect([this](const DataMessage& message) { onPathChanged(message); });
    }

    void onPathChanged(const DataMessage& message);
    /// Listens to the graph's inputs, outputs and input names.
    void followGraph(Graph& current);
    /// The graph followed came back into the tree (an undo of its deletion
    /// put it back, without the listeners that went with it).
    void onGraphAdded(const Graph* added);
    /// Follows the graph the path names now when that is another live one;
    /// as a change of path, taking it up writes nothing.
    void onNamedChanged();
    /// Follows no graph: its inputs, outputs and names are no longer heard.
    void letGo();
    void onInputsChanged(const DataMessage& message);
    void onOutputsChanged(const DataMessage& message);
    /// The operand hears the source's renames.
    void listenToName(const DataPointerBox<TextAttribute>& source, MDLOperandBase& operand);
    void listenToNames(const std::vector<ExpectedOperand>& expected);
    void synchronise(Graph& graph, ModificationContext& context);
    void removeConnectionsFromOutput(std::uint32_t outputUid, ModificationContext& context);

    DataPointerBox<MDLGraphNode> node;
    DataPointerBox<MDLGraphNodeImplementationMDLInstance> implementation;
    GraphBox graph;
    Ptv::Data::ListenerBridge<1, 2> pathListener;
    std::unique_ptr<Ptv::Data::ListenerBridge<2, 153>> inputsListener;
    std::unique_ptr<Ptv::Data::ListenerBridge<2, 153>> outputsListener;
    /// The graph's outputs with their uids as they came, in the order of
    /// its output list.
    struct Output
    {
        DataPointerBox<Ptv::MVXData::Content::GraphOutput> output;
        std::uint32_t uid = 0;
    };
    std::deque<Output> outputs;

    /// Renames the operand whose name attribute it tracks after the graph
    /// input whose identifier it hears.
    struct NameListener
    {
        Ptv::Data::ListenerBridge<1, 2> bridge;
        DataPointerBox<TextAttribute> heard;
        DataPointerBox<TextAttribute> operandName;
    };
    /// Whether the input of the identifier heard, in the graph, bears
    /// another name than the operand of the name.
    bool isRenamed(const TextAttribute* heard, const TextAttribute* operandName) const;
    /// Gives every renamed input's operand the input's identifier, and the
    /// connections that fed it under its name that identifier too.
    void followNames(ModificationContext& context);
    std::deque<NameListener> nameListeners;
    boost::signals2::scoped_connection graphAddedConnection;
    /// The path names the first item of its name, whatever its kind:
    /// another of that name coming before it, moving, or it leaving makes
    /// another the named one.
    Ptv::MVXDataControl::Behavior::NamedObjectWatch namedWatch{[this] { onNamedChanged(); }};
};

void SyncModuleMVXInstance::Impl::onPathChanged(const DataMessage&)
{
    // The inputs of an earlier graph no longer rename anything.
    nameListeners.clear();
    const MDLGraphNodeImplementationMDLInstance* data = implementation.get();
    // The path names the first item of its name, whatever its kind: the
    // list of a folder or a resource named is heard too, for a graph of
    // the name to become the named one.
    Ptv::Data::BaseObject* named = data ? resolveObject(*data) : nullptr;
    namedWatch.follow(named && named->isAttachedToRoot() ? named : nullptr,
                      data ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(data) : nullptr,
                      data ? QString::fromStdString(data->mdlPath.value()) : QString());
    graph = GraphBox(dynamic_cast<Graph*>(named));
    Graph* current = graph.get();
    if (!current)
        return;
    followGraph(*current);
}

void SyncModuleMVXInstance::Impl::onGraphAdded(const Graph* added)
{
    Graph* current = graph.get();
    if (!current || added != current)
        return;
    nameListeners.clear();
    followGraph(*current);
}

void SyncModuleMVXInstance::Impl::onNamedChanged()
{
    // A graph gone with none of its name left is kept until an undo brings
    // it back; one renamed away from the name is let go (the watch stays on
    // its list, which another coming to the name is told by).
    // Another item named now is followed: a graph, or a folder or a
    // resource that hides the graphs of the name.
    const MDLGraphNodeImplementationMDLInstance* data = implementation.get();
    Ptv::Data::BaseObject* object = data ? resolveObject(*data) : nullptr;
    if (!object || !object->isAttachedToRoot()) {
        // (Not when the node is what left: it follows the graph when back.)
        if (const Graph* followed = graph.get();
            followed && followed->isAttachedToRoot() && data && data->isAttachedToRoot()) {
            letGo();
            namedWatch.follow(nullptr);
        }
        return;
    }
    if (!namedWatch.namesAnother(object))
        return;
    const GraphBox named(dynamic_cast<Graph*>(object));
    if (named.get() == graph.get()) {
        namedWatch.follow(object);
        return;
    }
    nameListeners.clear();
    if (!named) {
        letGo();
        namedWatch.follow(object);
        return;
    }
    graph = named;
    followGraph(*graph.get());
}

void SyncModuleMVXInstance::Impl::letGo()
{
    nameListeners.clear();
    inputsListener.reset();
    outputsListener.reset();
    outputs.clear();
    graph = GraphBox();
}

void SyncModuleMVXInstance::Impl::followGraph(Graph& graphFollowed)
{
    Graph* current = &graphFollowed;
    namedWatch.follow(current);
    inputsListener = std::make_unique<Ptv::Data::ListenerBridge<2, 153>>();
    inputsListener->connect([this](const DataMessage& message) { onInputsChanged(message); });
    current->paramInputs.addListener(*inputsListener);
    outputsListener = std::make_unique<Ptv::Data::ListenerBridge<2, 153>>();
    outputsListener->connect([this](const DataMessage& message) { onOutputsChanged(message); });
    current->graphOutputs.addListener(*outputsListener);

    listenToNames(buildExpectedOperands(*current));

    outputs.clear();
    for (auto* output : current->graphOutputs.items())
        outputs.push_back({DataPointerBox<Ptv::MVXData::Content::GraphOutput>(output), output->uid.value()});
}

void SyncModuleMVXInstance::Impl::listenToName(const DataPointerBox<TextAttribute>& source, MDLOperandBase& operand)
{
    TextAttribute* identifier = source.get();
    if (!identifier)
        return;
    NameListener& listener = nameListeners.emplace_back();
    listener.heard = DataPointerBox<TextAttribute>(identifier);
    listener.operandName = DataPointerBox<TextAttribute>(&operand.name);
    const DataPointerBox<TextAttribute> heard = listener.heard;
    const DataPointerBox<TextAttribute> renamed = listener.operandName;
    listener.bridge.connect([this, heard, renamed](const DataMessage& message) {
        // Undo and redo bring the operand's name back themselves; the
        // renames of one edit are followed together, by the first of their
        // messages.
        if (ModificationContext* context = ModificationContext::ofCommand(message.context); context && isRenamed(heard.get(), renamed.get()))
            followNames(*context);
    });
    identifier->addListener(listener.bridge);
}

bool SyncModuleMVXInstance::Impl::isRenamed(const TextAttribute* heard, const TextAttribute* operandName) const
{
    const Graph* current = graph.get();
    if (!heard || !operandName || !current || heard->value() == operandName->value())
        return false;
    // An input taken out of the graph takes no name: its operand goes as
    // obsolete.
    const auto* input = dynamic_cast<const ParamInput*>(heard->parent());
    return input && input->parent() == &current->paramInputs;
}

void SyncModuleMVXInstance::Impl::followNames(ModificationContext& context)
{
    MDLGraphNodeImplementationMDLInstance* data = implementation.get();
    if (!data || !graph)
        return;
    // The renamed inputs' operands, each with the connections that fed it
    // under its old name (the first operand of a name takes them). All
    // leave their old names before any takes a new one: inputs swapping
    // their names in one edit keep their own operands and connections.
    struct Renamed
    {
        TextAttribute* operandName;
        std::string newName;
        std::vector<Ptv::MVXData::Content::Connection*> connections;
    };
    std::vector<Renamed> renamed;
    std::unordered_map<std::string, std::size_t> byOldName;
    std::unordered_set<std::string> newNames;
    for (const NameListener& listener : nameListeners) {
        if (!isRenamed(listener.heard.get(), listener.operandName.get()))
            continue;
        byOldName.emplace(listener.operandName->value(), renamed.size());
        newNames.insert(listener.heard->value());
        renamed.push_back({listener.operandName.get(), listener.heard->value(), {}});
    }
    if (renamed.empty())
        return;
    MDLGraphNode* holder = node.get();
    if (holder) {
        for (auto* connection : holder->connections.items()) {
            if (const auto found = byOldName.find(connection->identifier.value()); found != byOldName.end())
                renamed[found->second].connections.push_back(connection);
        }
    }
    // An operand carrying a name taken that stands for an input taken out
    // of the graph in the same edit (its removal not followed yet) goes
    // first, with the connections that fed it under that name (those of no
    // renamed operand): they are not the renamed input's.
    const Graph* current = graph.get();
    std::unordered_set<std::string> freed;
    for (const NameListener& listener : nameListeners) {
        TextAttribute* otherName = listener.operandName.get();
        if (!otherName || !newNames.count(otherName->value()) || byOldName.count(otherName->value()))
            continue;
        const TextAttribute* otherHeard = listener.heard.get();
        const auto* input = otherHeard ? dynamic_cast<const ParamInput*>(otherHeard->parent()) : nullptr;
        auto* operand = dynamic_cast<MDLOperandBase*>(otherName->parent());
        if ((input && input->parent() == &current->paramInputs) || !operand || operand->parent() != &data->operands
            || !freed.insert(otherName->value()).second)
            continue;
        if (holder) {
            auto& connections = holder->connections;
            for (auto link = connections.begin(); link != connections.end();) {
                const auto* connection = static_cast<const Ptv::MVXData::Content::Connection*>(*link);
                link = connection->identifier.value() == otherName->value() ? connections.erase(context, link)
                                                                             : std::next(link);
            }
        }
        data->operands.eraseObject(context, operand);
    }
    for (Renamed& entry : renamed) {
        entry.operandName->setValue(context, entry.newName);
        for (Ptv::MVXData::Content::Connection* connection : entry.connections)
            connection->identifier.setValue(context, entry.newName);
    }
}

void SyncModuleMVXInstance::Impl::listenToNames(const std::vector<ExpectedOperand>& expected)
{
    MDLGraphNodeImplementationMDLInstance* data = implementation.get();
    if (!data)
        return;
    // The first operand of each name, read once for all the entries.
    std::unordered_map<std::string, MDLOperandBase*> operandsByName;
    operandsByName.reserve(data->operands.size());
    for (MDLOperandBase* operand : data->operands.items())
        operandsByName.emplace(operand->name.value(), operand);
    for (const ExpectedOperand& entry : expected) {
        const TextAttribute* identifier = entry.source.get();
        if (!identifier)
            continue;
        const auto found = operandsByName.find(identifier->value());
        if (found != operandsByName.end())
            listenToName(entry.source, *found->second);
    }
}

void SyncModuleMVXInstance::Impl::onInputsChanged(const DataMessage& message)
{
    Graph* current = graph.get();
    if (!current || !implementation)
        return;
    if (ModificationContext* context = ModificationContext::ofCommand(message.context)) {
        // An input taken out and put back before the change was told (a
        // nested edit taken back) lost the message of a rename made before:
        // its operand follows the name now, rather than going as obsolete.
        followNames(*context);
        synchronise(*current, *context);
    }
    // Every operand that stands for an input hears that input once, also
    // after undo and redo brought operands back.
    nameListeners.clear();
    listenToNames(buildExpectedOperands(*current));
}

void SyncModuleMVXInstance::Impl::synchronise(Graph& current, ModificationContext& context)
{
    MDLGraphNodeImplementationMDLInstance* data = implementation.get();
    const std::vector<ExpectedOperand> expected = buildExpectedOperands(current);
    std::unordered_map<std::string, std::size_t> firstExpected;
    for (std::size_t i = 0; i < expected.size(); ++i)
        firstExpected.emplace(expected[i].name, i);

    // Obsolete operands go with the connections that feed them; operands
    // of another type than expected take the expected type and value.
    auto& operands = data->operands;
    for (auto it = operands.begin(); it != operands.end();) {
        auto* operand = static_cast<MDLOperandBase*>(*it);
        const auto found = firstExpected.find(operand->name.value());
        if (found == firstExpected.end()) {
            if (MDLGraphNode* holder = node.get()) {
                auto& connections = holder->connections;
                for (auto link = connections.begin(); link != connections.end();) {
                    const auto* connection = static_cast<const Ptv::MVXData::Content::Connection*>(*link);
                    link = connection->identifier.value() == operand->name.value() ? connections.erase(context, link)
                                                                                      : std::next(link);
                }
            }
            std::erase_if(nameListeners,
                          [operand](const NameListener& listener) { return listener.operandName == &operand->name; });
            it = operands.erase(context, it);
            continue;
        }
        const Value& value = expected[found->second].value;
        const Type expectedType = value.getType();
        if (!(ModuleOperandController::typeFromText(operand->type.value()) == expectedType)) {
            operand->type.setValue(context, expectedType.toString());
            auto* valueOperand = dynamic_cast<MDLOperandValue*>(operand);
            if (const std::optional<std::string> text = storedValueText(value); valueOperand && text)
                valueOperand->value.setValue(context, *text);
        }
        ++it;
    }

    // The operands of the expected entries, in expected order, at the front:
    // the first not yet placed operand of each name is placed in turn.
    std::unordered_map<std::string, std::deque<Ptv::Data::ContainerListBase::iterator>> unplaced;
    for (auto it = operands.begin(); it != operands.end(); ++it)
        unplaced[static_cast<MDLOperandBase*>(*it)->name.value()].push_back(it);
    auto head = operands.begin();
    std::size_t placed = 0;
    std::vector<Ptv::Data::BaseObject*> pending;
    const auto flushPending = [&] {
        if (pending.empty())
            return;
        operands.insertRange(context, placed - pending.size(), pending);
        pending.clear();
    };
    for (const ExpectedOperand& entry : expected) {
        auto queue = unplaced.find(entry.name);
        if (queue == unplaced.end() || queue->second.empty()) {
            if (MDLOperandValue* created = createValueOperand(entry.name, entry.value, true, false)) {
                pending.push_back(created);
                ++placed;
            }
            continue;
        }
        flushPending();
        const auto operand = queue->second.front();
        queue->second.pop_front();
        if (operand == head)
            ++head;
        else
            operands.moveBefore(context, operand, head);
        ++placed;
    }
    flushPending();
}

void SyncModuleMVXInstance::Impl::onOutputsChanged(const DataMessage& message)
{
    Graph* current = graph.get();
    if (!current)
        return;
    Ptv::MVXDataControl::ListMirrorHooks<Output> hooks;
    hooks.create = [](Ptv::Data::BaseObject* element) {
        auto* output = static_cast<Ptv::MVXData::Content::GraphOutput*>(element);
        return Output{DataPointerBox<Ptv::MVXData::Content::GraphOutput>(output), output->uid.value()};
    };
    // Undo and redo bring the connections back themselves.
    ModificationContext* context = ModificationContext::ofCommand(message.context);
    hooks.dispose = [this, context, current](Output& entry, ModificationContext*) {
        // An output taken out and put back before the change was told (a
        // nested edit taken back) keeps the links that read it (its entry
        // is kept, see `element`).
        if (context && !Ptv::MVXDataControl::isBackInList(entry.output.get(), current->graphOutputs))
            removeConnectionsFromOutput(entry.uid, *context);
    };
    hooks.element = [](const Output& entry) -> const Ptv::Data::BaseObject* { return entry.output.get(); };
    Ptv::MVXDataControl::applyListChanges(message.changes, current->graphOutputs, outputs, hooks, context);
}

void SyncModuleMVXInstance::Impl::removeConnectionsFromOutput(std::uint32_t outputUid, ModificationContext& context)
{
    MDLGraphNode* data = node.get();
    auto* nodes = data ? dynamic_cast<Zel::MDLData::Content::MDLGraphNodeList*>(data->parent()) : nullptr;
    if (!nodes)
        return;
    const std::uint32_t nodeUid = data->uid.value();
    for (MDLGraphNode* reader : nodes->items()) {
        auto& connections = reader->connections;
        for (auto link = connections.begin(); link != connections.end();) {
            const auto* connection = static_cast<const Ptv::MVXData::Content::Connection*>(*link);
            const bool reads = connection->connRef.value() == nodeUid && connection->connRefOutput.value() == outputUid;
            link = reads ? connections.erase(context, link) : std::next(link);
        }
    }
}

SyncModuleMVXInstance::SyncModuleMVXInstance()
    : m_impl(std::make_unique<Impl>())
{
}

SyncModuleMVXInstance::~SyncModuleMVXInstance() = default;

bool SyncModuleMVXInstance::appliesTo(const Ptv::Data::BaseObject* object)
{
    const auto* implementation = dynamic_cast<const MDLGraphNodeImplementationMDLInstance*>(object);
    return implementation && resolveGraph(*implementation);
}

void SyncModuleMVXInstance::attach(MDLGraphNodeImplementationMDLInstance* implementation, ModificationContext*)
{
    if (!implementation)
        return;
    m_impl->implementation = DataPointerBox<MDLGraphNodeImplementationMDLInstance>(implementation);
    // The node holds the implementation through its implementation union.
    Ptv::Data::BaseObject* holder = implementation->parent() ? implementation->parent()->parent() : nullptr;
    m_impl->node = DataPointerBox<MDLGraphNode>(dynamic_cast<MDLGraphNode*>(holder));
    implementation->mdlPath.addListener(m_impl->pathListener);
    Impl* impl = m_impl.get();
    m_impl->graphAddedConnection = MDLGraphIsAliveChangeNotifier::compGraphAdded().connect(
        [impl](const Graph* added, ModificationContext*) { impl->onGraphAdded(added); });
    m_impl->onPathChanged(DataMessage());
}

Ptv::Data::BaseObject* SyncModuleMVXInstance::resolveObject(const MDLGraphNodeImplementationMDLInstance& implementation)
{
    auto* root = Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(&implementation);
    if (!root)
        return nullptr;
    return Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(implementation.mdlPath.value()))
        .get();
}

SyncModuleMVXInstance::GraphBox
SyncModuleMVXInstance::resolveGraph(const MDLGraphNodeImplementationMDLInstance& implementation)
{
    return GraphBox(dynamic_cast<Graph*>(resolveObject(implementation)));
}

QString SyncModuleMVXInstance::tr(const char* text)
{
    return QCoreApplication::translate("Zel::ModuleDataControl::Behavior::SyncModuleMVXInstance", text);
}

std::vector<std::shared_ptr<PropertyDesc>> SyncModuleMVXInstance::addCommonParameters()
{
    struct Row
    {
        const char* name;
        Value value;
        const char* displayName;
        const char* description;
        bool propertiesHidden;
        bool pinVisible;
    };
    // Texts are translated at each call, in this class's context.
    const Row rows[] = {
        {"tiling", Value::DataT<float>::create(1.0F), "Tiling",
         "The <b>Tiling</b> parameter defines the input's tiling behavior.", false, false},
        {"directx_normal", Value::DataT<bool>::create(true), "DirectX Normal",
         "Normals orientation. Use <i>True</i> for DirectX; <i>False</i> for OpenGL.", true, false},
        {"use_physical_size", Value::DataT<bool>::create(false), "Use Physical Size",
         "Use the physical size of the Vessium graph.", false, false},
        {"uvw", Value::makePluginValue(nullptr), "UVW", "Custom UVW Plugin.", true, true},
    };
    std::vector<std::shared_ptr<PropertyDesc>> result;
    for (const Row& row : rows) {
        auto desc = makeInternalProperty(row.name, row.value);
        auto& metadata = desc->getMetadata();
        metadata.setDisplayName(tr(row.displayName).toStdString());
        metadata.setDescription(tr(row.description).toStdString());
        metadata.setDisplayGroup(tr("Common Parameters").toStdString());
        if (row.propertiesHidden)
            metadata.set("gui::properties_hidden", "1");
        metadata.setPinVisible(row.pinVisible);
        result.push_back(std::move(desc));
    }
    return result;
}

} // namespace Zel::ModuleDataControl::Behavior
