// Fuzz target of the graph controllers on hostile packages: every input
// that reads as a package is registered, the controllers of each
// compositing graph are built and walked (nodes, connectors, links,
// inputs, outputs, presets), a few links picked from the input are made,
// undone and redone, then every node of the graph is removed in one
// edit, which is undone, redone and undone again. Nothing may crash; redo
// and undo must give back the same data, and after every step the
// controllers that followed it must describe the same tree as controllers
// built anew from the data.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/IUndoableCommand.h"
#include "core/Msg.h"
#include "core/RegisteredComponents.h"
#include "data/AttachedListener.h"
#include "data/DataModifierAsync.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/package/PackageToLoad.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "tests/mvxdatacontrol/graph/ControllerTreeText.h"

namespace {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using namespace Ptv::MVXDataControl;

struct FuzzContext
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<PackageReader> reader;
    QString input;
};

FuzzContext* fuzzContext = nullptr;

/// The services the controllers work with, registered while this lives,
/// with the commands that ran.
class FuzzServices
{
public:
    FuzzServices()
    {
        commands = add(new Ptv::Core::CommandManager());
        modifier = add(new Ptv::Data::DataModifierAsync(commands));
        QObject::connect(commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal, commands.get(),
                         [this](const Ptv::Core::ICommand::SPtr& command) { executed.append(command); });
        packages = add(new PackagesListManager());
        add(new MVXDataComponent(packages));
        add(new Zel::MDLDataControl::MDLDataComponent());
    }
    ~FuzzServices() { executed.clear(); }
    FuzzServices(const FuzzServices&) = delete;
    FuzzServices& operator=(const FuzzServices&) = delete;

    bool undoLast() { return withLast([](Ptv::Core::IUndoableCommand& command) { return command.undo(); }); }
    bool redoLast() { return withLast([](Ptv::Core::IUndoableCommand& command) { return command.redo(); }); }

    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<PackagesListManager> packages;
    QList<Ptv::Core::ICommand::SPtr> executed;

private:
    template <typename T>
    QSharedPointer<T> add(T* object)
    {
        return m_components.add(object);
    }
    template <typename Step>
    bool withLast(const Step& step)
    {
        if (executed.isEmpty())
            return false;
        auto undoable = executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
        return undoable && step(*undoable);
    }

    // Declared last, so destroyed first: the services leave the table while
    // the members above still hold them.
    Ptv::Core::RegisteredComponents m_components;
};

QByteArray fuzzSerialise(const Ptv::Data::BaseObject& object)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&object);
    return bytes;
}

/// Reads every input of the graph through its controllers.
void fuzzReadInputs(Graph& graph)
{
    const QSharedPointer<InputsController> inputs =
        InputsController::getFromGraph(InputsController::InputsBox(&graph.paramInputs));
    if (!inputs)
        return;
    std::size_t total = 0;
    for (const TweakInputController* input : inputs->getInputs())
        total += input->getIdentifierStdString().size() + input->getType();
    for (const EntryInputController* input : inputs->getEntryInputs())
        total += input->getIdentifierStdString().size() + input->getType();
    if (total == std::size_t(-1))
        std::abort();
}

/// The controllers of a graph built anew from its data.
CompGraphController* fuzzRebuild(Graph* graph)
{
    if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph)) {
        graph->removeListener(listener);
        delete listener;
    }
    return CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
}

/// The controllers that followed the edits describe the same tree as
/// controllers built anew from the data; answers the new ones.
CompGraphController* fuzzCheckInStep(CompGraphController* controller, Graph* graph)
{
    const std::string followed = GraphTest::describeTree(*controller);
    controller = fuzzRebuild(graph);
    const std::string rebuilt = controller ? GraphTest::describeTree(*controller) : std::string();
    if (rebuilt != followed) {
        std::fprintf(stderr, "controllers out of step with the data\n--- followed\n%s\n--- rebuilt\n%s\n",
                     followed.c_str(), rebuilt.c_str());
        std::abort();
    }
    return controller;
}

/// The output and input of a link picked from the seed among the graph's
/// nodes (not empty); both null when the picked nodes have none.
std::pair<OutputConnectorController*, InputConnectorController*> fuzzPickLink(const GraphController& controller,
                                                                              std::size_t seed, std::size_t attempt)
{
    const QList<NodeController*>& nodes = controller.getNodeControllers();
    const auto count = std::size_t(nodes.size());
    NodeController* source = nodes[qsizetype((seed + attempt) % count)];
    NodeController* target = nodes[qsizetype((seed * 31 + 7 * attempt) % count)];
    const auto& outputs = source->getOutputConnectorControllers();
    const auto& inputs = target->getInputConnectorControllers();
    if (outputs.empty() || inputs.empty())
        return {nullptr, nullptr};
    return {outputs[qsizetype((seed / 3 + attempt) % std::size_t(outputs.size()))],
            inputs[qsizetype((seed / 5 + attempt) % std::size_t(inputs.size()))]};
}

/// A few links between connectors picked from the seed, each made, undone
/// and redone, with the controllers checked after every step; answers the
/// graph's controller.
CompGraphController* fuzzLinks(FuzzServices& services, CompGraphController* controller, Graph* graph,
                               std::size_t seed)
{
    for (std::size_t attempt = 0; attempt < 3 && controller && !controller->getNodeControllers().isEmpty(); ++attempt) {
        const auto [output, input] = fuzzPickLink(*controller, seed, attempt);
        if (!output)
            continue;
        const auto commands = services.executed.size();
        GraphController::createLink(output, input);
        if (services.executed.size() == commands)
            continue;
        controller = fuzzCheckInStep(controller, graph);
        if (services.undoLast())
            controller = fuzzCheckInStep(controller, graph);
        if (services.redoLast())
            controller = fuzzCheckInStep(controller, graph);
    }
    return controller;
}

void fuzzGraph(FuzzServices& services, Graph* graph, std::size_t seed)
{
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    if (!controller)
        return;
    GraphTest::describeTree(*controller);
    fuzzReadInputs(*graph);
    controller = fuzzLinks(services, controller, graph, seed);
    if (!controller)
        return;

    ObjectBoxList doomed;
    for (Ptv::Data::BaseObject* node : graph->compNodes)
        doomed.emplace_back(node);
    const int commands = int(services.executed.size());
    GraphEdits::run(
        [graph, &doomed](Ptv::Data::ModificationContext& context) {
            removeGraphObjectsChange(context, *graph, doomed, true);
            return true;
        },
        QStringLiteral("Remove Nodes"));
    if (int(services.executed.size()) == commands)
        return;
    controller = fuzzCheckInStep(controller, graph);
    if (!services.undoLast())
        return;
    controller = fuzzCheckInStep(controller, graph);
    // A link that comes back may settle derived data of a file that did not
    // agree with itself (the output type of a pass-through node): from the
    // first undo on, redo and undo must give the same data again.
    const QByteArray settled = fuzzSerialise(*graph);
    if (!services.redoLast())
        return;
    controller = fuzzCheckInStep(controller, graph);
    if (!services.undoLast())
        return;
    if (const QByteArray after = fuzzSerialise(*graph); after != settled) {
        std::fprintf(stderr, "redo and undo changed the graph\n--- before\n%s\n--- after\n%s\n",
                     settled.constData(), after.constData());
        std::abort();
    }
    fuzzCheckInStep(controller, graph);
}

/// Undoes the commands run since the mark, last first, and forgets them.
void fuzzUndoSince(FuzzServices& services, qsizetype mark)
{
    while (services.executed.size() > mark) {
        services.undoLast();
        services.executed.removeLast();
    }
}

/// Undoes the commands run since the mark, redoes them and undoes them
/// again: the graph after the second undo is the graph after the first.
void fuzzUndoRedoUndo(FuzzServices& services, const Ptv::Data::BaseObject& graph, qsizetype mark)
{
    const QList<Ptv::Core::ICommand::SPtr> commands = services.executed.mid(mark);
    const auto each = [&commands](bool forward, const auto& step) {
        for (qsizetype i = 0; i < commands.size(); ++i) {
            const auto& command = commands[forward ? i : commands.size() - 1 - i];
            if (auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>())
                step(*undoable);
        }
    };
    const auto undo = [](Ptv::Core::IUndoableCommand& command) { command.undo(); };
    const auto redo = [](Ptv::Core::IUndoableCommand& command) { command.redo(); };
    each(false, undo);
    const QByteArray settled = fuzzSerialise(graph);
    each(true, redo);
    each(false, undo);
    if (const QByteArray after = fuzzSerialise(graph); after != settled) {
        std::fprintf(stderr, "redo and undo changed the MDL graph\n--- before\n%s\n--- after\n%s\n",
                     settled.constData(), after.constData());
        std::abort();
    }
    services.executed.resize(mark);
}

/// The controllers of an MDL graph, made ready for editing, then a label,
/// a few links and the removal of every node, each undone.
void fuzzMDLGraph(FuzzServices& services, Zel::MDLData::Content::MDLGraph* graph, std::size_t seed)
{
    using Zel::MDLDataControl::MDLGraphController;
    MDLGraphController* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
    if (!controller)
        return;
    std::size_t total = 0;
    for (const NodeController* node : controller->getNodeControllers())
        total += std::size_t(node->getInputConnectorControllers().size() + node->getOutputConnectorControllers().size());
    total += std::size_t(controller->getDisplayName().size() + controller->getDescription().size());
    if (total == std::size_t(-1))
        std::abort();

    const qsizetype prepared = services.executed.size();
    controller->prepareForEditing();
    qsizetype mark = services.executed.size();
    controller->setLabel(QStringLiteral("fuzzed label"));
    fuzzUndoRedoUndo(services, *graph, mark);

    for (std::size_t attempt = 0; attempt < 3 && !controller->getNodeControllers().isEmpty(); ++attempt) {
        const auto [output, input] = fuzzPickLink(*controller, seed, attempt);
        if (!output)
            continue;
        mark = services.executed.size();
        GraphController::createLink(output, input);
        fuzzUndoRedoUndo(services, *graph, mark);
    }

    mark = services.executed.size();
    const QList<NodeController*> nodes = controller->getNodeControllers();
    if (!nodes.isEmpty()) {
        controller->removeNode(nodes[qsizetype(seed % std::size_t(nodes.size()))], (seed & 1) != 0);
        fuzzUndoRedoUndo(services, *graph, mark);
    }
    fuzzUndoSince(services, prepared);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzContext = new FuzzContext;
    fuzzContext->application = std::make_unique<QCoreApplication>(*argc, *argv);
    // MDL graphs in package content are read as the program reads them.
    Ptv::Core::ComponentsTable::addComponent(new Zel::MDLData::MDLDataFactory());
    fuzzContext->folder = std::make_unique<QTemporaryDir>();
    fuzzContext->reader = std::make_unique<PackageReader>();
    fuzzContext->input = fuzzContext->folder->filePath(QStringLiteral("input.mvx"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(fuzzContext->input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    Package* package = fuzzContext->reader->read(QUrl::fromLocalFile(fuzzContext->input), report, nullptr, {}, nullptr,
                                                 nullptr, PackageReader::NoBackup);
    if (!package)
        return 0;

    FuzzServices services;
    PackageToLoad record;
    record.path = fuzzContext->input;
    record.package = package;
    services.packages->registerPackages({record});
    const auto graphs = PackageController::getChildElements<Graph>(PackageController::ObjectBox(package), -1);
    for (const auto& graph : graphs) {
        if (graph.get())
            fuzzGraph(services, graph.get(), size);
    }
    const auto mdlGraphs = PackageController::getChildElements<Zel::MDLData::Content::MDLGraph>(
        PackageController::ObjectBox(package), -1);
    for (const auto& graph : mdlGraphs) {
        if (graph.get())
            fuzzMDLGraph(services, graph.get(), size);
    }
    return 0;
}
