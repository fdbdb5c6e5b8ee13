// The interface of a graph instanced by a node of another graph, emptied in
// one edit while the instancing node follows it, at N and 10N
// (bench/instruction-ratios.sh counts the instructions of each case with
// --once=CASE:N):
// - remove-instanced-outputs: a graph of N outputs instanced by the one
//   node of a second graph (an output and a bridging on the node per
//   output, each output read by an output node of the second graph, as an
//   instantiation leaves them), both graphs with their controllers; timed:
//   one modification removing every output, one after the other from the
//   back (the node follows: its outputs go with the links reading them);
// - remove-instanced-inputs: the same with N value inputs, removed the
//   same way;
// - remove-instanced-outputs-one-by-one: the graph of N outputs of the
//   first case, its outputs removed one modification each, in an order
//   shuffled with a fixed seed (as one option of the program per output);
// - rename-instanced-outputs: the graph of N outputs of the first case, each
//   output renamed one modification each, the last first;
// - rename-instanced-outputs-shuffled: the same in an order shuffled with
//   a fixed seed;
// - rename-instanced-outputs-several: the graph of N outputs instanced by
//   four nodes of the second graph, renamed in a shuffled order;
// - rename-instanced-inputs: a graph of N value inputs, each renamed one
//   modification each in a shuffled order;
// - add-instanced-outputs: an instanced graph of no output gains N outputs
//   one modification each (the node gains an output and a bridging each).
// - add-instanced-inputs, add-instanced-inputs-in-front: an instanced
//   graph of no input gains N value inputs one modification each, each in
//   the middle or in front of those there;
// - remove-instanced-inputs-one-by-one, -from-front, -from-back: the N
//   value inputs removed one modification each, in a shuffled order, the
//   front one first or the back one first;
// - rename-instanced-inputs-several: the N value inputs of a graph
//   instanced by four nodes renamed one modification each, shuffled;
// - label-instanced-inputs: the N value inputs given a label one
//   modification each, shuffled.
// - rename-over-stale-bridgings: a graph of one output instanced by a node
//   whose instance carries, besides the output's bridging, N stale
//   bridgings of one identifier and uids of their own (an old or hostile
//   package); timed: the output renamed (the kept bridgings are read at
//   its lookups, all the stale ones under one identifier).
// - rename-onto-stale-bridgings, add-beside-stale-bridgings,
//   remove-beside-stale-bridgings, rename-back-and-forth-beside-stale-
//   bridgings: the same instance, its graph's output renamed to the stale
//   bridgings' identifier, an output of that identifier added, the output
//   removed (the node's connectors are built again, N of them placed
//   before the one that goes), or the output renamed away and back ten
//   times, one modification each.
// - add-instanced-outputs-beside-inputs, remove-instanced-outputs-from-front-
//   beside-inputs, move-instanced-outputs-beside-inputs, rename-instanced-
//   outputs-beside-inputs: a graph of N connectable inputs (and N outputs,
//   but for the first) instanced by one node; timed: N outputs added at the
//   back, the front one removed, one moved between two places drawn with a
//   fixed seed, or one renamed, one modification each;
// - move-instanced-inputs-beside-outputs: the same graph of N connectable
//   inputs and N outputs, N inputs moved one modification each between two
//   places drawn with a fixed seed.
// Each within 15 times at 10N.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompImplementation.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/CompOutputBridge.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::DataController;

/// A registered package with a graph of `outputs` outputs and `inputs`
/// value inputs, and a second graph holding one instance of it; the
/// controllers of both graphs are made.
class InstancedServices : public Ptv::Bench::PackagesListServices
{
public:
    InstancedServices(int outputs, int inputs, int instances = 1, bool connectable = false)
    {
        // The instance follows its graph through its behaviour, as in the
        // program.
        m_notifier.addFunctor(new Ptv::MVXDataControl::DataDynamicFactory<Ptv::MVXDataControl::Behavior::SyncCompInstance>());
        m_notifier.setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(packages->getRoot().get()));
        package = new Package();
        instanced = new Graph();
        instanced->identifier.setValueNoHistory("instanced");
        for (int i = 0; i < outputs; ++i)
            instanced->graphOutputs.pushBackNoHistory(Ptv::MVXData::Content::createGraphOutput(
                QStringLiteral("o_%1").arg(i), std::uint32_t(i + 1), 1, std::string(), true));
        for (int i = 0; i < inputs; ++i)
            instanced->paramInputs.pushBackNoHistory(Ptv::MVXData::Content::createParamInput(
                QStringLiteral("a_%1").arg(i), connectable ? 1u : 256u, connectable, std::uint32_t(outputs + i + 1)));
        package->content.pushBackNoHistory(instanced);
        user = new Graph();
        user->identifier.setValueNoHistory("user");
        package->content.pushBackNoHistory(user);
        registerPackage(package, m_folder.filePath(QStringLiteral("instanced.mvx")));
        edit([this](ModificationContext& context) {
            node = DataController::createInstanceNode(context, *user, Ptv::Data::DataPointerBox<Graph>(instanced));
            return node != nullptr;
        });
        for (int i = 1; i < instances; ++i) {
            edit([this](ModificationContext& context) {
                return DataController::createInstanceNode(context, *user, Ptv::Data::DataPointerBox<Graph>(instanced))
                       != nullptr;
            });
        }
        // Each output of the instance read by an output node of its own,
        // as an instantiation leaves them.
        edit([this](ModificationContext& context) {
            std::uint32_t uid = 1000000;
            for (const Ptv::MVXData::Content::CompOutput* output : node->compOutputs.items()) {
                auto* graphOutput = new Ptv::MVXData::Content::GraphOutput;
                graphOutput->identifier.setValueNoHistory("r_" + std::to_string(uid));
                graphOutput->uid.setValueNoHistory(uid);
                user->graphOutputs.pushBack(context, graphOutput);
                auto* reader = new CompNode;
                reader->uid.setValueNoHistory(uid + 1);
                auto* bridge = new Ptv::MVXData::Content::CompOutputBridge;
                bridge->output.setValueNoHistory(uid);
                reader->compImplementation.setNoHistory(bridge);
                auto* connection = new Ptv::MVXData::Content::Connection;
                connection->identifier.setValueNoHistory("inputNodeOutput");
                connection->connRef.setValueNoHistory(node->uid.value());
                connection->connRefOutput.setValueNoHistory(output->uid.value());
                reader->connections.pushBackNoHistory(connection);
                user->compNodes.pushBack(context, reader);
                uid += 2;
            }
            return true;
        });
        CompGraphController::fromGraphBox(CompGraphController::GraphBox(instanced));
        userController = CompGraphController::fromGraphBox(CompGraphController::GraphBox(user));
    }

    template <typename Edit>
    void edit(const Edit& change)
    {
        modifier->executeModification([&](ModificationContext& context) { return change(context); }, QString());
    }

    /// The instance node's controller's output connectors.
    int instanceConnectorCount() const
    {
        auto* controller = userController ? dynamic_cast<Ptv::MVXDataControl::CompInstanceNodeController*>(
                                                userController->findNodeController(node->uid.value()))
                                          : nullptr;
        return controller ? int(controller->getOutputConnectorControllers().size()) : -1;
    }

    Package* package = nullptr;
    Graph* instanced = nullptr;
    Graph* user = nullptr;
    CompNode* node = nullptr;
    CompGraphController* userController = nullptr;

private:
    QTemporaryDir m_folder;
    Ptv::MVXDataControl::DataNotifier m_notifier;
};

Ptv::MVXData::Content::CompInstance* instanceOf(CompNode& node)
{
    return dynamic_cast<Ptv::MVXData::Content::CompInstance*>(node.compImplementation.child());
}

double timeRemoveInstancedOutputs(int n)
{
    InstancedServices services(n, 0);
    if (int(services.node->compOutputs.size()) != n || services.instanceConnectorCount() != n)
        Ptv::Bench::failAt("the instance node's outputs before", n);
    Ptv::Bench::TimedRegion timed;
    services.edit([&services](ModificationContext& context) {
        auto& outputs = services.instanced->graphOutputs;
        while (!outputs.empty())
            outputs.eraseObject(context, outputs.back());
        return true;
    });
    const double seconds = timed.seconds();
    const auto* instance = instanceOf(*services.node);
    std::size_t links = 0;
    for (const CompNode* reader : services.user->compNodes.items())
        links += reader->connections.size();
    if (!services.node->compOutputs.empty() || !instance || !instance->outputBridgings.empty()
        || services.instanceConnectorCount() != 0 || links != 0) {
        std::fprintf(stderr, "outputs %zu, bridgings %zu, connectors %d\n", services.node->compOutputs.size(),
                     instance ? instance->outputBridgings.size() : 0, services.instanceConnectorCount());
        Ptv::Bench::failAt("the instance node's outputs after", n);
    }
    return seconds;
}

double timeRemoveInstancedOutputsOneByOne(int n)
{
    InstancedServices services(n, 0);
    if (int(services.node->compOutputs.size()) != n || services.instanceConnectorCount() != n)
        Ptv::Bench::failAt("the instance node's outputs before", n);
    // A fixed shuffle: each output away from either end of the lists.
    std::vector<Ptv::MVXData::Content::GraphOutput*> order(services.instanced->graphOutputs.items().begin(),
                                                             services.instanced->graphOutputs.items().end());
    std::mt19937 random(5);
    std::shuffle(order.begin(), order.end(), random);
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXData::Content::GraphOutput* output : order) {
        services.edit([&services, output](ModificationContext& context) {
            return services.instanced->graphOutputs.eraseObject(context, output);
        });
    }
    const double seconds = timed.seconds();
    std::size_t links = 0;
    for (const CompNode* reader : services.user->compNodes.items())
        links += reader->connections.size();
    const auto* instance = instanceOf(*services.node);
    if (!services.node->compOutputs.empty() || !instance || !instance->outputBridgings.empty()
        || services.instanceConnectorCount() != 0 || links != 0)
        Ptv::Bench::failAt("the instance node's outputs after", n);
    return seconds;
}

double timeRemoveInstancedInputs(int n)
{
    InstancedServices services(0, n);
    Ptv::Bench::TimedRegion timed;
    services.edit([&services](ModificationContext& context) {
        auto& inputs = services.instanced->paramInputs;
        while (!inputs.empty())
            inputs.eraseObject(context, inputs.back());
        return true;
    });
    const double seconds = timed.seconds();
    if (!services.instanced->paramInputs.empty())
        Ptv::Bench::failAt("the instanced graph's inputs after", n);
    return seconds;
}

/// The instance nodes of the user graph whose bridgings do not carry the
/// identifiers of the instanced graph's outputs, in their order (0: all in
/// step).
int instancesOutOfStep(const InstancedServices& services)
{
    int wrong = 0;
    for (CompNode* candidate : services.user->compNodes.items()) {
        const auto* instance = instanceOf(*candidate);
        if (!instance)
            continue;
        const auto& outputs = services.instanced->graphOutputs;
        bool same = instance->outputBridgings.size() == outputs.size()
                    && candidate->compOutputs.size() == outputs.size();
        for (std::size_t i = 0; same && i < outputs.size(); ++i)
            same = instance->outputBridgings.itemAt(i)->identifier.value() == outputs.itemAt(i)->identifier.value();
        wrong += !same;
    }
    return wrong;
}

/// Renames every output of a graph of N outputs instanced by `instances`
/// nodes, one modification each: the last first, or shuffled.
double renameInstancedOutputs(int n, int instances, bool shuffled)
{
    InstancedServices services(n, 0, instances);
    if (int(services.node->compOutputs.size()) != n || services.instanceConnectorCount() != n)
        Ptv::Bench::failAt("the instance node's outputs before", n);
    std::vector<Ptv::MVXData::Content::GraphOutput*> order(services.instanced->graphOutputs.items().begin(),
                                                             services.instanced->graphOutputs.items().end());
    if (shuffled) {
        std::mt19937 random(7);
        std::shuffle(order.begin(), order.end(), random);
    } else {
        std::reverse(order.begin(), order.end());
    }
    std::vector<std::string> names;
    for (const Ptv::MVXData::Content::GraphOutput* output : order)
        names.push_back("p_" + output->identifier.value());
    Ptv::Bench::TimedRegion timed;
    for (std::size_t i = 0; i < order.size(); ++i) {
        services.edit([output = order[i], &name = names[i]](ModificationContext& context) {
            output->identifier.setValue(context, name);
            return true;
        });
    }
    const double seconds = timed.seconds();
    std::size_t links = 0;
    for (const CompNode* reader : services.user->compNodes.items())
        links += reader->connections.size();
    if (instancesOutOfStep(services) != 0 || services.instanceConnectorCount() != n || links != std::size_t(n))
        Ptv::Bench::failAt("the instance nodes' outputs after", n);
    return seconds;
}

double timeRenameInstancedOutputs(int n)
{
    return renameInstancedOutputs(n, 1, false);
}

double timeRenameInstancedOutputsShuffled(int n)
{
    return renameInstancedOutputs(n, 1, true);
}

double timeRenameInstancedOutputsSeveral(int n)
{
    return renameInstancedOutputs(n, 4, true);
}

/// The instance node's parameters against the instanced graph's inputs,
/// one each, in order.
bool parametersFollowInputs(const InstancedServices& services)
{
    auto* controller = services.userController ? dynamic_cast<Ptv::MVXDataControl::CompInstanceNodeController*>(
                                                     services.userController->findNodeController(services.node->uid.value()))
                                               : nullptr;
    const auto description = controller ? controller->getFilterDesc() : nullptr;
    const auto main = description ? description->getMainParametersSet() : nullptr;
    const auto& inputs = services.instanced->paramInputs;
    if (!main || main->parameters.size() != inputs.size())
        return false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (main->parameters[i]->identifier != inputs.itemAt(i)->identifier.value())
            return false;
    }
    return true;
}

double timeRenameInstancedInputs(int n)
{
    InstancedServices services(0, n);
    std::vector<Ptv::MVXData::Content::ParamInput*> order(services.instanced->paramInputs.items().begin(),
                                                            services.instanced->paramInputs.items().end());
    std::mt19937 random(9);
    std::shuffle(order.begin(), order.end(), random);
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXData::Content::ParamInput* input : order) {
        services.edit([input](ModificationContext& context) {
            input->identifier.setValue(context, "b_" + input->identifier.value());
            return true;
        });
    }
    const double seconds = timed.seconds();
    for (const Ptv::MVXData::Content::ParamInput* input : services.instanced->paramInputs.items()) {
        if (input->identifier.value().rfind("b_", 0) != 0)
            Ptv::Bench::failAt("the instanced graph's inputs after", n);
    }
    if (!parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

/// Adds N value inputs to the instanced graph, one edit each, each in the
/// middle of those there.
double timeAddInstancedInputs(int n)
{
    InstancedServices services(0, 0);
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i) {
        services.edit([&services, i](ModificationContext& context) {
            auto& inputs = services.instanced->paramInputs;
            inputs.insert(context, inputs.size() / 2,
                          Ptv::MVXData::Content::createParamInput(QStringLiteral("a_%1").arg(i), 256u, false,
                                                                  std::uint32_t(i + 1)));
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (int(services.instanced->paramInputs.size()) != n || !parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

/// Adds N value inputs one edit each, each in front of those there.
double timeAddInstancedInputsInFront(int n)
{
    InstancedServices services(0, 0);
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i) {
        services.edit([&services, i](ModificationContext& context) {
            services.instanced->paramInputs.insert(
                context, 0,
                Ptv::MVXData::Content::createParamInput(QStringLiteral("a_%1").arg(i), 256u, false, std::uint32_t(i + 1)));
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (int(services.instanced->paramInputs.size()) != n || !parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

/// Removes the N value inputs one edit each, the front one first or the
/// back one first.
double removeInstancedInputsFromEnd(int n, bool front)
{
    InstancedServices services(0, n);
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i) {
        services.edit([&services, front](ModificationContext& context) {
            auto& inputs = services.instanced->paramInputs;
            return inputs.eraseObject(context, front ? inputs.itemAt(0) : inputs.back());
        });
    }
    const double seconds = timed.seconds();
    if (!services.instanced->paramInputs.empty() || !parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

double timeRemoveInstancedInputsFromFront(int n)
{
    return removeInstancedInputsFromEnd(n, true);
}

double timeRemoveInstancedInputsFromBack(int n)
{
    return removeInstancedInputsFromEnd(n, false);
}

/// Renames the N value inputs of a graph instanced by four nodes, one
/// edit each in a shuffled order.
double timeRenameInstancedInputsSeveral(int n)
{
    InstancedServices services(0, n, 4);
    std::vector<Ptv::MVXData::Content::ParamInput*> order(services.instanced->paramInputs.items().begin(),
                                                            services.instanced->paramInputs.items().end());
    std::mt19937 random(9);
    std::shuffle(order.begin(), order.end(), random);
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXData::Content::ParamInput* input : order) {
        services.edit([input](ModificationContext& context) {
            input->identifier.setValue(context, "b_" + input->identifier.value());
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (!parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

/// Labels the N value inputs one edit each in a shuffled order.
double timeLabelInstancedInputs(int n)
{
    InstancedServices services(0, n);
    std::vector<Ptv::MVXData::Content::ParamInput*> order(services.instanced->paramInputs.items().begin(),
                                                            services.instanced->paramInputs.items().end());
    std::mt19937 random(9);
    std::shuffle(order.begin(), order.end(), random);
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXData::Content::ParamInput* input : order) {
        services.edit([input](ModificationContext& context) {
            input->attributes.label.setValue(context, "L " + input->identifier.value());
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (!parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

/// Removes the N value inputs of the instanced graph one edit each, in a
/// fixed shuffle.
double timeRemoveInstancedInputsOneByOne(int n)
{
    InstancedServices services(0, n);
    std::vector<Ptv::MVXData::Content::ParamInput*> order(services.instanced->paramInputs.items().begin(),
                                                            services.instanced->paramInputs.items().end());
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXData::Content::ParamInput* input : order) {
        services.edit([&services, input](ModificationContext& context) {
            return services.instanced->paramInputs.eraseObject(context, input);
        });
    }
    const double seconds = timed.seconds();
    if (!services.instanced->paramInputs.empty() || !parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's parameters after", n);
    return seconds;
}

double timeAddInstancedOutputs(int n)
{
    InstancedServices services(0, 0);
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i) {
        services.edit([&services, i](ModificationContext& context) {
            services.instanced->graphOutputs.pushBack(
                context, Ptv::MVXData::Content::createGraphOutput(QStringLiteral("o_%1").arg(i), std::uint32_t(i + 1),
                                                                  1, std::string(), true));
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (int(services.node->compOutputs.size()) != n || instancesOutOfStep(services) != 0
        || services.instanceConnectorCount() != n)
        Ptv::Bench::failAt("the instance node's outputs after", n);
    return seconds;
}

/// The one-item edits of an instanced graph's outputs beside N connectable
/// inputs, one modification each.
enum class OutputEdit { Add, RemoveFromFront, Move, Rename, MoveInput };

double editInstancedOutputsBesideInputs(int n, OutputEdit kind)
{
    InstancedServices services(kind == OutputEdit::Add ? 0 : n, n, 1, true);
    auto& outputs = services.instanced->graphOutputs;
    std::mt19937 random(7);
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i) {
        services.edit([&](ModificationContext& context) {
            switch (kind) {
            case OutputEdit::Add:
                outputs.pushBack(context, Ptv::MVXData::Content::createGraphOutput(
                                              QStringLiteral("o_%1").arg(i), std::uint32_t(2 * n + i + 1), 1,
                                              std::string(), true));
                return true;
            case OutputEdit::RemoveFromFront:
                return outputs.eraseObject(context, outputs.front());
            case OutputEdit::Move: {
                // Each output from somewhere to somewhere else, both drawn.
                const auto from = std::int32_t(random() % std::uint32_t(n));
                const auto to = std::int32_t(random() % std::uint32_t(n));
                if (to != from)
                    outputs.move(context, std::size_t(from), to - from);
                return true;
            }
            case OutputEdit::Rename:
                outputs.itemAt(std::size_t(n - 1 - i))->identifier.setValue(context, "r_" + std::to_string(i));
                return true;
            case OutputEdit::MoveInput: {
                // An input from somewhere to somewhere else, both drawn.
                const auto from = std::int32_t(random() % std::uint32_t(n));
                const auto to = std::int32_t(random() % std::uint32_t(n));
                if (to != from)
                    services.instanced->paramInputs.move(context, std::size_t(from), to - from);
                return true;
            }
            }
            return false;
        });
    }
    const double seconds = timed.seconds();
    const int expected = kind == OutputEdit::RemoveFromFront ? 0 : n;
    if (int(services.node->compOutputs.size()) != expected || instancesOutOfStep(services) != 0
        || services.instanceConnectorCount() != expected || !parametersFollowInputs(services))
        Ptv::Bench::failAt("the instance node's outputs after", n);
    return seconds;
}

double timeAddInstancedOutputsBesideInputs(int n)
{
    return editInstancedOutputsBesideInputs(n, OutputEdit::Add);
}

double timeRemoveInstancedOutputsFromFrontBesideInputs(int n)
{
    return editInstancedOutputsBesideInputs(n, OutputEdit::RemoveFromFront);
}

double timeMoveInstancedOutputsBesideInputs(int n)
{
    return editInstancedOutputsBesideInputs(n, OutputEdit::Move);
}

double timeRenameInstancedOutputsBesideInputs(int n)
{
    return editInstancedOutputsBesideInputs(n, OutputEdit::Rename);
}

double timeMoveInstancedInputsBesideOutputs(int n)
{
    return editInstancedOutputsBesideInputs(n, OutputEdit::MoveInput);
}

/// The instance of the services' node, given besides its output's
/// bridging N stale bridgings of one identifier and uids of their own,
/// without history (an old or hostile package).
Ptv::MVXData::Content::CompInstance* withStaleBridgings(InstancedServices& services, int n)
{
    Ptv::MVXData::Content::CompInstance* instance = instanceOf(*services.node);
    if (!instance || instance->outputBridgings.size() != 1)
        Ptv::Bench::failAt("the instance's bridging before", n);
    for (int i = 0; i < n; ++i) {
        auto* stale = new Ptv::MVXData::Content::OutputBridging;
        stale->identifier.setValueNoHistory("stale");
        stale->uid.setValueNoHistory(std::uint32_t(5000000 + i));
        instance->outputBridgings.pushBackNoHistory(stale);
    }
    return instance;
}

double timeRenameOverStaleBridgings(int n)
{
    InstancedServices services(1, 0);
    Ptv::MVXData::Content::CompInstance* instance = withStaleBridgings(services, n);
    const std::uint32_t uid = instance->outputBridgings.itemAt(0)->uid.value();
    Ptv::MVXData::Content::GraphOutput* output = services.instanced->graphOutputs.itemAt(0);
    Ptv::Bench::TimedRegion timed;
    services.edit([output](ModificationContext& context) {
        output->identifier.setValue(context, std::string("renamed"));
        return true;
    });
    const double seconds = timed.seconds();
    if (instance->outputBridgings.itemAt(0)->identifier.value() != "renamed"
        || instance->outputBridgings.itemAt(0)->uid.value() != uid || services.instanceConnectorCount() != n + 1)
        Ptv::Bench::failAt("the instance's bridging after", n);
    return seconds;
}

/// The edits of the stale-bridgings neighbours: the output renamed to the
/// identifier the stale bridgings share, an output of that identifier
/// added, the output removed, and the output renamed away and back ten
/// times (one modification each).
enum class StaleEdit { RenameOnto, AddOfTheirName, Remove, RenameBackAndForth };

double editBesideStaleBridgings(int n, StaleEdit edit)
{
    InstancedServices services(1, 0);
    Ptv::MVXData::Content::CompInstance* instance = withStaleBridgings(services, n);
    Ptv::MVXData::Content::GraphOutput* output = services.instanced->graphOutputs.itemAt(0);
    Graph* graph = services.instanced;
    Ptv::Bench::TimedRegion timed;
    const int rounds = edit == StaleEdit::RenameBackAndForth ? 10 : 1;
    for (int round = 0; round < rounds; ++round) {
        services.edit([&](ModificationContext& context) {
            if (edit == StaleEdit::RenameOnto)
                output->identifier.setValue(context, std::string("stale"));
            else if (edit == StaleEdit::AddOfTheirName)
                DataController::createGraphOutput(context, *graph, QStringLiteral("stale"), 0, DataController::AppendIndex);
            else if (edit == StaleEdit::Remove)
                graph->graphOutputs.eraseObject(context, output);
            else
                output->identifier.setValue(context, std::string(round % 2 == 0 ? "away" : "o_0"));
            return true;
        });
    }
    const double seconds = timed.seconds();
    // The node shows one connector per bridging, the stale ones included.
    if (services.instanceConnectorCount() != int(instance->outputBridgings.size())
        || int(instance->outputBridgings.size()) < n)
        Ptv::Bench::failAt("the instance's connectors after", n);
    return seconds;
}

double timeRenameOntoStaleBridgings(int n) { return editBesideStaleBridgings(n, StaleEdit::RenameOnto); }
double timeAddBesideStaleBridgings(int n) { return editBesideStaleBridgings(n, StaleEdit::AddOfTheirName); }
double timeRemoveBesideStaleBridgings(int n) { return editBesideStaleBridgings(n, StaleEdit::Remove); }
double timeRenameBackAndForthBesideStaleBridgings(int n) { return editBesideStaleBridgings(n, StaleEdit::RenameBackAndForth); }

const std::vector<Ptv::Bench::LinearCase>& cases()
{
    static const std::vector<Ptv::Bench::LinearCase> all = {
        {"remove-instanced-outputs", 300, timeRemoveInstancedOutputs},
        {"remove-instanced-inputs", 300, timeRemoveInstancedInputs},
        {"remove-instanced-outputs-one-by-one", 300, timeRemoveInstancedOutputsOneByOne},
        {"rename-instanced-outputs", 300, timeRenameInstancedOutputs},
        {"rename-instanced-outputs-shuffled", 300, timeRenameInstancedOutputsShuffled},
        {"rename-instanced-outputs-several", 300, timeRenameInstancedOutputsSeveral},
        {"rename-instanced-inputs", 300, timeRenameInstancedInputs},
        {"add-instanced-outputs", 300, timeAddInstancedOutputs},
        {"add-instanced-inputs", 300, timeAddInstancedInputs},
        {"remove-instanced-inputs-one-by-one", 300, timeRemoveInstancedInputsOneByOne},
        {"add-instanced-inputs-in-front", 300, timeAddInstancedInputsInFront},
        {"remove-instanced-inputs-from-front", 300, timeRemoveInstancedInputsFromFront},
        {"remove-instanced-inputs-from-back", 300, timeRemoveInstancedInputsFromBack},
        {"rename-instanced-inputs-several", 300, timeRenameInstancedInputsSeveral},
        {"label-instanced-inputs", 300, timeLabelInstancedInputs},
        {"rename-over-stale-bridgings", 2000, timeRenameOverStaleBridgings},
        {"rename-onto-stale-bridgings", 2000, timeRenameOntoStaleBridgings},
        {"add-beside-stale-bridgings", 2000, timeAddBesideStaleBridgings},
        {"remove-beside-stale-bridgings", 2000, timeRemoveBesideStaleBridgings},
        {"rename-back-and-forth-beside-stale-bridgings", 2000, timeRenameBackAndForthBesideStaleBridgings},
        {"add-instanced-outputs-beside-inputs", 300, timeAddInstancedOutputsBesideInputs},
        {"remove-instanced-outputs-from-front-beside-inputs", 300, timeRemoveInstancedOutputsFromFrontBesideInputs},
        {"move-instanced-outputs-beside-inputs", 300, timeMoveInstancedOutputsBesideInputs},
        {"rename-instanced-outputs-beside-inputs", 300, timeRenameInstancedOutputsBesideInputs},
        {"move-instanced-inputs-beside-outputs", 100, timeMoveInstancedInputsBesideOutputs},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Ptv::Bench::runLinearCases(argc, argv, cases());
    return 0;
}
