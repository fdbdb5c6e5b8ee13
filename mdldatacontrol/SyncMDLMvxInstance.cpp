#include "mdldatacontrol/SyncMDLMvxInstance.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mdldatacontrol/MDLParameterValues.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/behavior/ListChanges.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/behavior/OutputBridgingLookup.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Zel::MDLDataControl::Behavior {

using Ptv::Data::DataMessage;
using Ptv::Data::DataPointerBox;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Zel::MDLData::Content::InputBridging;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance;
using Zel::MDLData::Content::Parameter;

namespace {

using InstanceBox = DataPointerBox<MDLGraphNodeImplementationMVXInstance>;

template <typename Item, typename Predicate>
Item* findFirstItem(Ptv::Data::ContainerList<Item>& list, const Predicate& predicate)
{
    for (Item* item : list.items()) {
        if (predicate(*item))
            return item;
    }
    return nullptr;
}

Parameter* findParameterNamed(Ptv::Data::ContainerList<Parameter>& parameters, const std::string& name)
{
    return findFirstItem(parameters, [&name](const Parameter& parameter) { return parameter.name.value() == name; });
}

/// One graph input as last seen, with what the instance holds for it.
struct SyncParamInput
{
    DataPointerBox<ParamInput> input;
    std::string identifier;
    unsigned int typeFlag = 0;
    bool connectable = false;
    /// The node-local identifier of the input's bridging (connectable).
    std::string localIdentifier;
    /// The instance's parameter of the input (a value input), as last
    /// found: two inputs that swap names in one edit each keep their own.
    DataPointerBox<Parameter> parameter;
    Ptv::Data::ListenerBridge<1, 1> inputListener;
    /// Hears the default value edited in place and replaced (the holder's
    /// constant taken out and another put in, as the data controller sets
    /// a default).
    using DefaultListener = Ptv::Data::ListenerBridge<1, Ptv::Data::MessageKind::DescendantChanged
                                                             | Ptv::Data::MessageKind::ChildrenInserted
                                                             | Ptv::Data::MessageKind::ChildrenRemoved>;
    std::unique_ptr<DefaultListener> defaultListener;
};

/// One graph output as last seen, with the uid of its bridging.
struct SyncGraphOutput
{
    DataPointerBox<GraphOutput> output;
    std::string identifier;
    std::uint32_t bridgingUid = 0;
    Ptv::Data::ListenerBridge<1, 1> outputListener;
};

} // namespace

class SyncMDLMvxInstance::Impl : private Ptv::MVXDataControl::Behavior::ReferenceArrivals::Subscriber
{
public:
    Impl()
    {
        pathListener.connect(
            [this](const DataMessage& message) { bind(ModificationContext::ofCommand(message.context)); });
    }
    ~Impl() override { Ptv::MVXDataControl::Behavior::ReferenceArrivals::compGraphs().unsubscribe(this); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void bind(ModificationContext* context);
    /// Follows no graph (the records and their listeners go).
    void release();
    /// The live item the path names now (of any kind), or null.
    Ptv::Data::BaseObject* namedObject() const;
    /// Binds to what the path names now when that is another live item.
    void onNamedChanged();
    /// A graph of the path's name entered the live tree (its package loaded
    /// later, or brought back by an undo without the listeners that went
    /// with it): bound to again, writing nothing.
    void referenceArrived(Ptv::Data::BaseObject* object) override;
    void onInputsChanged(const DataMessage& message);
    void onOutputsChanged(const DataMessage& message);
    std::unique_ptr<SyncParamInput> createInputRecord(ParamInput& input, ModificationContext* context);
    /// Finds what the instance holds for the input (its parameter or its
    /// bridging), making it inside the context when there is none.
    void holdInput(SyncParamInput& record, ParamInput& input, ModificationContext* context);
    /// The value input's parameter hears its default value.
    void listenToDefault(SyncParamInput& record, ParamInput& input);
    /// The parameter standing for the value input: the one it was found
    /// with while it stays in the instance, else the first of its name.
    Parameter* parameterOf(SyncParamInput& record, MDLGraphNodeImplementationMVXInstance& data);
    void removeInputRecord(SyncParamInput& record, ModificationContext& context);
    void reorder(ModificationContext& context);
    void onInputChanged(SyncParamInput& record, ModificationContext* context);
    void onDefaultChanged(SyncParamInput& record, ModificationContext* context);
    std::unique_ptr<SyncGraphOutput> createOutputRecord(GraphOutput& output, std::size_t position,
                                                       ModificationContext* context);
    void removeOutputRecord(const SyncGraphOutput& record, ModificationContext& context);
    void onOutputMoved(const SyncGraphOutput& record, std::size_t to, ModificationContext& context);
    void onOutputChanged(SyncGraphOutput& record, ModificationContext* context);
    /// The instance's bridgings by identifier and by uid (made at the first
    /// lookup).
    Ptv::MVXDataControl::Behavior::OutputBridgingLookup& bridgingsOf(MDLGraphNodeImplementationMVXInstance& data);

    DataPointerBox<MDLGraphNode> node;
    InstanceBox implementation;
    DataPointerBox<Graph> graph;
    std::deque<std::unique_ptr<SyncGraphOutput>> outputs;
    std::deque<std::unique_ptr<SyncParamInput>> inputs;
    Ptv::Data::ListenerBridge<1, 2> pathListener;
    std::unique_ptr<Ptv::Data::ListenerBridge<1, 153>> inputsListener;
    std::unique_ptr<Ptv::Data::ListenerBridge<1, 153>> outputsListener;
    std::unique_ptr<Ptv::MVXDataControl::Behavior::OutputBridgingLookup> bridgingLookup;
    InstanceBox bridgingLookupOf;
    Ptv::MVXDataControl::Behavior::NamedObjectWatch namedWatch{[this] { onNamedChanged(); }};
};

Ptv::MVXDataControl::Behavior::OutputBridgingLookup& SyncMDLMvxInstance::Impl::bridgingsOf(
    MDLGraphNodeImplementationMVXInstance& data)
{
    if (!bridgingLookup || bridgingLookupOf.get() != &data) {
        bridgingLookup = std::make_unique<Ptv::MVXDataControl::Behavior::OutputBridgingLookup>(&data.outputBridgings);
        bridgingLookupOf = InstanceBox(&data);
    }
    return *bridgingLookup;
}

void SyncMDLMvxInstance::Impl::release()
{
    outputs.clear();
    inputs.clear();
    inputsListener.reset();
    outputsListener.reset();
    graph = DataPointerBox<Graph>();
}

void SyncMDLMvxInstance::Impl::bind(ModificationContext* context)
{
    // The watch stays on the list it heard while the path names no graph:
    // one renamed to the name there is told by it.
    release();
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    Ptv::MVXDataControl::Behavior::ReferenceArrivals::compGraphs().subscribe(
        this, data ? Ptv::MVXDataControl::Behavior::ReferenceArrivals::keyOfUrl(QString::fromStdString(data->path.value()))
                   : QString());
    // The path names the first item of its name, whatever its kind: one of
    // that name coming before it, moving, or it leaving the list makes
    // another the named one; a folder or a resource there hides the graphs
    // of the name.
    Ptv::Data::BaseObject* named = namedObject();
    namedWatch.follow(named, data ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(data) : nullptr,
                      data ? QString::fromStdString(data->path.value()) : QString());
    auto* current = dynamic_cast<Graph*>(named);
    if (!current)
        return;
    graph = DataPointerBox<Graph>(current);
    inputsListener = std::make_unique<Ptv::Data::ListenerBridge<1, 153>>();
    inputsListener->connect([this](const DataMessage& message) { onInputsChanged(message); });
    current->paramInputs.addListener(*inputsListener);
    outputsListener = std::make_unique<Ptv::Data::ListenerBridge<1, 153>>();
    outputsListener->connect([this](const DataMessage& message) { onOutputsChanged(message); });
    current->graphOutputs.addListener(*outputsListener);
    // The current outputs and inputs, attached to what the instance holds.
    std::size_t position = 0;
    for (GraphOutput* output : current->graphOutputs.items())
        outputs.push_back(createOutputRecord(*output, position++, nullptr));
    for (ParamInput* input : current->paramInputs.items())
        inputs.push_back(createInputRecord(*input, nullptr));
    if (context)
        addCommonParameters(data, context);
}

Ptv::Data::BaseObject* SyncMDLMvxInstance::Impl::namedObject() const
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    auto* root = data ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(data) : nullptr;
    if (!root)
        return nullptr;
    Ptv::Data::BaseObject* found =
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(data->path.value())).get();
    return found && found->isAttachedToRoot() ? found : nullptr;
}

void SyncMDLMvxInstance::Impl::onNamedChanged()
{
    // A graph gone with none of its name left is kept; one renamed away
    // from the name is let go (the watch stays on its list, which another
    // coming to the name is told by; not when the instance is what left).
    // As a change of path, taking up another writes nothing.
    // Another item named now (a graph, or a folder or a resource hiding
    // the graphs of the name) is followed.
    Ptv::Data::BaseObject* named = namedObject();
    const Graph* followed = graph.get();
    const MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (namedWatch.namesAnother(named)) {
        bind(nullptr);
    } else if (!named && followed && followed->isAttachedToRoot() && data && data->isAttachedToRoot()) {
        release();
        namedWatch.follow(nullptr);
    }
}

void SyncMDLMvxInstance::Impl::referenceArrived(Ptv::Data::BaseObject* object)
{
    const MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (data && data->isAttachedToRoot() && dynamic_cast<Graph*>(object)
        && dynamic_cast<Graph*>(namedObject()))
        bind(nullptr);
}

// ---- Inputs ------------------------------------------------------------------

std::unique_ptr<SyncParamInput> SyncMDLMvxInstance::Impl::createInputRecord(ParamInput& input,
                                                                           ModificationContext* context)
{
    auto record = std::make_unique<SyncParamInput>();
    record->input = DataPointerBox<ParamInput>(&input);
    record->identifier = input.identifier.value();
    record->typeFlag = input.type.value();
    record->connectable = input.isConnectable.value();
    SyncParamInput* held = record.get();
    record->inputListener.connect(
        [this, held](const DataMessage& message) {
            onInputChanged(*held, ModificationContext::ofCommand(message.context));
        });
    input.addListener(record->inputListener);
    if (!record->connectable)
        listenToDefault(*record, input);
    holdInput(*record, input, context);
    return record;
}

void SyncMDLMvxInstance::Impl::listenToDefault(SyncParamInput& record, ParamInput& input)
{
    record.defaultListener = std::make_unique<SyncParamInput::DefaultListener>();
    SyncParamInput* held = &record;
    record.defaultListener->connect([this, held](const DataMessage& message) {
        onDefaultChanged(*held, ModificationContext::ofCommand(message.context));
    });
    input.defaultValue.addListener(*record.defaultListener);
}

void SyncMDLMvxInstance::Impl::holdInput(SyncParamInput& record, ParamInput& input, ModificationContext* context)
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!data)
        return;
    if (!record.connectable) {
        if (!parameterOf(record, *data) && context && makeParameterFromInput(*data, input, *context))
            record.parameter = DataPointerBox<Parameter>(data->mvxParameters.itemAt(data->mvxParameters.size() - 1));
        return;
    }
    const std::string& identifier = record.identifier;
    if (const InputBridging* bridging = findFirstItem(data->inputBridgings, [&identifier](const InputBridging& item) {
            return item.identifier.value() == identifier;
        })) {
        record.localIdentifier = bridging->localIdentifier.value();
    } else if (context) {
        auto* created = new InputBridging();
        record.localIdentifier = makeInputBridgingId(data->inputBridgings).toStdString();
        created->localIdentifier.setValueNoHistory(record.localIdentifier);
        created->identifier.setValueNoHistory(identifier);
        data->inputBridgings.pushBack(*context, created);
    }
}

Parameter* SyncMDLMvxInstance::Impl::parameterOf(SyncParamInput& record, MDLGraphNodeImplementationMVXInstance& data)
{
    Parameter* parameter = record.parameter.get();
    if (!parameter || parameter->parent() != &data.mvxParameters) {
        parameter = findParameterNamed(data.mvxParameters, record.identifier);
        record.parameter = DataPointerBox<Parameter>(parameter);
    }
    return parameter;
}

void SyncMDLMvxInstance::Impl::removeInputRecord(SyncParamInput& record, ModificationContext& context)
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!data)
        return;
    if (!record.connectable) {
        if (Parameter* parameter = parameterOf(record, *data))
            data->mvxParameters.eraseObject(context, parameter);
        return;
    }
    // The node's inputs of the bridging go with it.
    if (MDLGraphNode* holder = node.get()) {
        auto& connections = holder->connections;
        for (auto link = connections.begin(); link != connections.end();) {
            const auto* connection = static_cast<const Ptv::MVXData::Content::Connection*>(*link);
            link = connection->identifier.value() == record.localIdentifier ? connections.erase(context, link)
                                                                              : std::next(link);
        }
    }
    // The bridging is the one of the input's local identifier, as its
    // links: another input may carry the identifier too for a while
    // (renamed to it in the same edit), with a bridging of its own.
    const std::string& local = record.localIdentifier;
    if (InputBridging* bridging = local.empty() ? nullptr
            : findFirstItem(data->inputBridgings,
                            [&local](const InputBridging& item) { return item.localIdentifier.value() == local; }))
        data->inputBridgings.eraseObject(context, bridging);
}

void SyncMDLMvxInstance::Impl::onInputsChanged(const DataMessage& message)
{
    Graph* current = graph.get();
    if (!current)
        return;
    ModificationContext* context = ModificationContext::ofCommand(message.context);
    Ptv::MVXDataControl::ListMirrorHooks<std::unique_ptr<SyncParamInput>> hooks;
    hooks.create = [this, context](Ptv::Data::BaseObject* element) {
        return createInputRecord(*static_cast<ParamInput*>(element), context);
    };
    hooks.dispose = [this, context, current](std::unique_ptr<SyncParamInput>& record, ModificationContext*) {
        // An input put back before the change was told keeps what stands
        // for it (its record is kept, see `element`).
        if (context && !Ptv::MVXDataControl::isBackInList(record->input.get(), current->paramInputs))
            removeInputRecord(*record, *context);
    };
    hooks.element = [](const std::unique_ptr<SyncParamInput>& record) -> const Ptv::Data::BaseObject* {
        return record ? record->input.get() : nullptr;
    };
    // Its own message went with the removal: what it told is read again.
    hooks.resumed = [this, context](std::unique_ptr<SyncParamInput>& record, ModificationContext*) {
        onInputChanged(*record, context);
    };
    Ptv::MVXDataControl::applyListChanges(message.changes, current->paramInputs, inputs, hooks, context);
    if (context)
        reorder(*context);
}

void SyncMDLMvxInstance::Impl::reorder(ModificationContext& context)
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!data)
        return;
    // The entries of the records, in record order, at the front: an entry
    // met at the cursor stays, one further on moves before the cursor.
    const auto arrange = [this, &context](Ptv::Data::ContainerListBase& list, bool connectable,
                                          const auto& nameOf) {
        auto cursor = list.begin();
        for (const auto& record : inputs) {
            if (record->connectable != connectable)
                continue;
            const std::string& wanted = record->identifier;
            if (cursor == list.end())
                break;
            if (nameOf(*cursor) == wanted) {
                ++cursor;
                continue;
            }
            for (auto candidate = std::next(cursor); candidate != list.end(); ++candidate) {
                if (nameOf(*candidate) == wanted) {
                    list.moveBefore(context, candidate, cursor);
                    break;
                }
            }
        }
    };
    arrange(data->mvxParameters, false,
            [](const Ptv::Data::BaseObject* item) -> const std::string& {
                return static_cast<const Parameter*>(item)->name.value();
            });
    arrange(data->inputBridgings, true, [](const Ptv::Data::BaseObject* item) -> const std::string& {
        return static_cast<const InputBridging*>(item)->identifier.value();
    });
}

void SyncMDLMvxInstance::Impl::onInputChanged(SyncParamInput& record, ModificationContext* context)
{
    ParamInput* input = record.input.get();
    if (!input)
        return;
    const std::string identifier = input->identifier.value();
    const unsigned int typeFlag = input->type.value();
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (data && input->isConnectable.value() != record.connectable) {
        // An input made connectable, or no longer: what stood for it goes,
        // what stands for it now comes, in the inputs' order (an undo or a
        // redo brings them back itself: what stands is found again).
        if (context)
            removeInputRecord(record, *context);
        record.identifier = identifier;
        record.typeFlag = typeFlag;
        record.connectable = input->isConnectable.value();
        record.parameter = DataPointerBox<Parameter>();
        record.localIdentifier.clear();
        holdInput(record, *input, context);
        if (record.connectable)
            record.defaultListener.reset();
        else if (!record.defaultListener)
            listenToDefault(record, *input);
        if (context)
            reorder(*context);
        return;
    }
    if (context && data) {
        if (record.connectable && identifier != record.identifier) {
            const std::string& local = record.localIdentifier;
            if (InputBridging* bridging = findFirstItem(data->inputBridgings, [&local](const InputBridging& item) {
                    return item.localIdentifier.value() == local;
                }))
                bridging->identifier.setValue(*context, identifier);
        } else if (!record.connectable && (identifier != record.identifier || typeFlag != record.typeFlag)) {
            if (Parameter* parameter = parameterOf(record, *data))
                refreshParameterFromInput(*parameter, *input, *context);
        }
    }
    record.identifier = identifier;
    record.typeFlag = typeFlag;
    record.connectable = input->isConnectable.value();
}

void SyncMDLMvxInstance::Impl::onDefaultChanged(SyncParamInput& record, ModificationContext* context)
{
    const ParamInput* input = record.input.get();
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!context || !input || !data)
        return;
    Parameter* parameter = parameterOf(record, *data);
    const Ptv::Data::BaseObject* constant = input->defaultValue.child();
    if (parameter && constant && parameter->isDefaultValue.value())
        setParameterFromConstant(*parameter, *constant, *context);
}

// ---- Outputs -----------------------------------------------------------------

std::unique_ptr<SyncGraphOutput> SyncMDLMvxInstance::Impl::createOutputRecord(GraphOutput& output, std::size_t position,
                                                                             ModificationContext* context)
{
    auto record = std::make_unique<SyncGraphOutput>();
    record->output = DataPointerBox<GraphOutput>(&output);
    record->identifier = output.identifier.value();
    SyncGraphOutput* held = record.get();
    record->outputListener.connect(
        [this, held](const DataMessage& message) {
            onOutputChanged(*held, ModificationContext::ofCommand(message.context));
        });
    output.addListener(record->outputListener);
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!data)
        return record;
    const std::string& identifier = record->identifier;
    Ptv::MVXDataControl::Behavior::OutputBridgingLookup& bridgings = bridgingsOf(*data);
    if (const auto* bridging = bridgings.named(identifier)) {
        record->bridgingUid = bridging->uid.value();
    } else if (context) {
        auto* created = new Ptv::MVXData::Content::OutputBridging();
        // Each candidate looked up, not searched for.
        record->bridgingUid =
            Ptv::MVXData::UidGenerator::draw([&bridgings](std::uint32_t uid) { return bridgings.hasUid(uid); });
        created->uid.setValueNoHistory(record->bridgingUid);
        created->identifier.setValueNoHistory(identifier);
        if (position <= data->outputBridgings.size())
            data->outputBridgings.insert(*context, position, created);
        else
            delete created;
    }
    return record;
}

void SyncMDLMvxInstance::Impl::removeOutputRecord(const SyncGraphOutput& record, ModificationContext& context)
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    MDLGraphNode* holder = node.get();
    // An output of no bridging is read by no link (those reading output 0
    // of the node read none of it).
    if (!data || record.bridgingUid == 0)
        return;
    if (auto* nodes = holder ? dynamic_cast<Zel::MDLData::Content::MDLGraphNodeList*>(holder->parent()) : nullptr) {
        const std::uint32_t nodeUid = holder->uid.value();
        for (MDLGraphNode* reader : nodes->items()) {
            auto& connections = reader->connections;
            for (auto link = connections.begin(); link != connections.end();) {
                const auto* connection = static_cast<const Ptv::MVXData::Content::Connection*>(*link);
                const bool reads =
                    connection->connRef.value() == nodeUid && connection->connRefOutput.value() == record.bridgingUid;
                link = reads ? connections.erase(context, link) : std::next(link);
            }
        }
    }
    // The bridging of the uid, as the links: another output may carry the
    // identifier too for a while (renamed to it in the same edit), with a
    // bridging of its own.
    const std::vector<Ptv::MVXData::Content::OutputBridging*> bridgings = bridgingsOf(*data).withUid(record.bridgingUid);
    if (!bridgings.empty())
        data->outputBridgings.eraseObject(context, bridgings.front());
}

void SyncMDLMvxInstance::Impl::onOutputMoved(const SyncGraphOutput& record, std::size_t to,
                                             ModificationContext& context)
{
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (!data)
        return;
    // The moved output's bridging goes to the output's new place, unless it
    // is there already.
    const std::vector<Ptv::MVXData::Content::OutputBridging*> bridgings = bridgingsOf(*data).withUid(record.bridgingUid);
    const std::int64_t index = bridgings.empty() ? -1 : data->outputBridgings.indexOf(bridgings.front());
    if (index >= 0 && std::size_t(index) != to && to < data->outputBridgings.size())
        data->outputBridgings.move(context, std::size_t(index), std::int32_t(std::int64_t(to) - index));
}

void SyncMDLMvxInstance::Impl::onOutputsChanged(const DataMessage& message)
{
    Graph* current = graph.get();
    if (!current)
        return;
    ModificationContext* context = ModificationContext::ofCommand(message.context);
    Ptv::MVXDataControl::ListMirrorHooks<std::unique_ptr<SyncGraphOutput>> hooks;
    hooks.create = [this, context, current](Ptv::Data::BaseObject* element) {
        auto* output = static_cast<GraphOutput*>(element);
        const std::int64_t position = current->graphOutputs.indexOf(output);
        return createOutputRecord(*output, position < 0 ? ~std::size_t(0) : std::size_t(position), context);
    };
    hooks.dispose = [this, context, current](std::unique_ptr<SyncGraphOutput>& record, ModificationContext*) {
        // An output put back before the change was told (a nested edit
        // taken back) keeps its bridging and links (its record is kept, see
        // `element`).
        if (context && !Ptv::MVXDataControl::isBackInList(record->output.get(), current->graphOutputs))
            removeOutputRecord(*record, *context);
    };
    hooks.moved = [this, context](std::unique_ptr<SyncGraphOutput>& record, std::size_t, std::size_t target) {
        if (context)
            onOutputMoved(*record, target, *context);
    };
    hooks.element = [](const std::unique_ptr<SyncGraphOutput>& record) -> const Ptv::Data::BaseObject* {
        return record ? record->output.get() : nullptr;
    };
    hooks.resumed = [this, context](std::unique_ptr<SyncGraphOutput>& record, ModificationContext*) {
        onOutputChanged(*record, context);
    };
    Ptv::MVXDataControl::applyListChanges(message.changes, current->graphOutputs, outputs, hooks, context);
}

void SyncMDLMvxInstance::Impl::onOutputChanged(SyncGraphOutput& record, ModificationContext* context)
{
    const GraphOutput* output = record.output.get();
    if (!output)
        return;
    const std::string identifier = output->identifier.value();
    if (identifier == record.identifier)
        return;
    MDLGraphNodeImplementationMVXInstance* data = implementation.get();
    if (context && data) {
        const std::vector<Ptv::MVXData::Content::OutputBridging*> bridgings = bridgingsOf(*data).withUid(record.bridgingUid);
        if (!bridgings.empty())
            bridgings.front()->identifier.setValue(*context, identifier);
    }
    record.identifier = identifier;
}

// ---- Behaviour ---------------------------------------------------------------

SyncMDLMvxInstance::SyncMDLMvxInstance()
    : m_impl(std::make_unique<Impl>())
{
}

SyncMDLMvxInstance::~SyncMDLMvxInstance()
{
    // Records first: each detaches its listeners from data still alive.
    m_impl->outputs.clear();
    m_impl->inputs.clear();
}

std::unique_ptr<SyncMDLMvxInstance> SyncMDLMvxInstance::create()
{
    return std::unique_ptr<SyncMDLMvxInstance>(new SyncMDLMvxInstance());
}

void SyncMDLMvxInstance::setup(MDLGraphNodeImplementationMVXInstance* implementation, ModificationContext* context)
{
    if (!implementation)
        return;
    m_impl->implementation = InstanceBox(implementation);
    // The node holds the implementation through its implementation union.
    Ptv::Data::BaseObject* holder = implementation->parent() ? implementation->parent()->parent() : nullptr;
    m_impl->node = DataPointerBox<MDLGraphNode>(dynamic_cast<MDLGraphNode*>(holder));
    implementation->path.addListener(m_impl->pathListener);
    m_impl->bind(context);
}

void SyncMDLMvxInstance::addCommonParameters(Ptv::Data::BaseObject* implementation, ModificationContext* context)
{
    auto* instance = dynamic_cast<MDLGraphNodeImplementationMVXInstance*>(implementation);
    if (!instance)
        return;
    struct Row
    {
        const char* name;
        Ptv::Data::BaseObject* (*make)();
    };
    static const Row rows[] = {
        {"$tiling",
         [] {
             auto* value = new Zel::MDLData::Content::ValueFloat1();
             value->setValueNoHistory(Ptv::Data::Vec<float, 1>(1.0F));
             return static_cast<Ptv::Data::BaseObject*>(value);
         }},
        {"$directx_normal",
         [] {
             auto* value = new Zel::MDLData::Content::ValueBool();
             value->setValueNoHistory(true);
             return static_cast<Ptv::Data::BaseObject*>(value);
         }},
        {"$use_physical_size",
         [] {
             auto* value = new Zel::MDLData::Content::ValueBool();
             value->setValueNoHistory(false);
             return static_cast<Ptv::Data::BaseObject*>(value);
         }},
        {"$uvw",
         [] {
             auto* value = new Zel::MDLData::Content::ValueFloat1();
             value->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.0F));
             return static_cast<Ptv::Data::BaseObject*>(value);
         }},
        {"$normal_mapping_path",
         [] {
             auto* value = new Zel::MDLData::Content::ValueInt1();
             value->setValueNoHistory(Ptv::Data::Vec<int, 1>(0));
             return static_cast<Ptv::Data::BaseObject*>(value);
         }},
    };
    for (const Row& row : rows) {
        if (findParameterNamed(instance->parameters, row.name))
            continue;
        auto* parameter = new Parameter();
        parameter->name.setValueNoHistory(row.name);
        parameter->value.setNoHistory(row.make());
        if (context)
            instance->parameters.pushBack(*context, parameter);
        else
            instance->parameters.pushBackNoHistory(parameter);
    }
}

} // namespace Zel::MDLDataControl::Behavior
