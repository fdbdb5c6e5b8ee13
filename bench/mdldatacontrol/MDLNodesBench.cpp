// MDL node controllers on the renderer SDK stand-in, N = 1,000 against
// N = 10,000; the time for 10,000 should stay within 12 times the time for
// 1,000.
// - dot-chain: a float constant, N Dots and an instance of a function of
//   one float; timed: linking the constant to the first Dot, each Dot to
//   the next and the last to the instance, asking after each link for the
//   types at both ends of the chain (the newest Dot's output and input, the
//   first Dot's input, the instance's input). Dots keep their answers
//   until a link or a type beside them changes.
// - array-regenerate: an array constructor node; timed: generating N float
//   arguments in one step, regenerating N others over them, undoing both.
//
// Run: bench_mdl_nodes                  (Google Benchmark runs, then a summary)
//      bench_mdl_nodes --summary-only   (the summary alone)
//      bench_mdl_nodes --once=CASE:N    (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/ComponentsTable.h"
#include "core/CommandManager.h"
#include "core/IUndoableCommand.h"
#include "core/RegisteredComponents.h"
#include "iray/MDLFloat.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLDynamicParametersController.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/SilentLogSink.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLDataControl::MDLGraphController;
using Zel::MDLDataControl::MDLGraphNodeController;

/// A started renderer registered as the renderer manager, the services of
/// the packages list and an MDL graph in a registered package.
class World
{
public:
    explicit World(int n)
    {
        if (m_manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
            || !m_manager.start())
            Ptv::Bench::failAt("starting the renderer", n);
        m_registered = QSharedPointer<QObject>(&m_manager, [](QObject*) {});
        Ptv::Core::ComponentsTable::addShared(Ptv::Core::ComponentsTable::instance(), m_registered);
        m_components.add(new Zel::MDLDataControl::MDLDataComponent());
        const auto modules = m_manager.getContext()->getMDLModuleMgr().lock();
        QFile file(QDir(m_folder.path()).filePath(QStringLiteral("bench.mdl")));
        const QByteArray source = "mdl 1.7;\nexport float scale(float s = 1.0) = s;\n";
        if (!modules || !modules->addSearchPath(m_folder.path().toStdString()) || !file.open(QIODevice::WriteOnly)
            || file.write(source) != source.size())
            Ptv::Bench::failAt("writing the module", n);
        file.close();
        if (!modules->importModule(file.fileName().toStdString()))
            Ptv::Bench::failAt("importing the module", n);
        QObject::connect(m_services.commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal,
                         [this](const Ptv::Core::ICommand::SPtr& command) { executed.append(command); });
        auto* package = new Ptv::MVXData::Content::Package;
        package->identifier.setValueNoHistory("bench");
        m_graph = new MDLGraph;
        m_graph->identifier.setValueNoHistory("nodes");
        m_graph->uid.setValueNoHistory(1);
        package->content.pushBackNoHistory(m_graph);
        m_services.registerPackage(package, m_folder.filePath(QStringLiteral("bench.mvx")));
        controller = MDLGraphController::getController(MDLGraphController::GraphBox(m_graph));
        if (!controller)
            Ptv::Bench::failAt("making the graph controller", n);
    }

    ~World()
    {
        executed.clear();
        if (m_registered)
            Ptv::Core::ComponentsTable::removeComponent(Ptv::Core::ComponentsTable::instance(), m_registered);
    }

    /// Undoes every command run since the mark, last first.
    void undoSince(qsizetype mark)
    {
        for (qsizetype i = executed.size() - 1; i >= mark; --i) {
            if (const auto undoable = executed[i].dynamicCast<Ptv::Core::IUndoableCommand>())
                undoable->undo();
        }
    }

    MDLGraphController* controller = nullptr;
    QList<Ptv::Core::ICommand::SPtr> executed;

private:
    Ptv::IRay::IRayMgr m_manager;
    QSharedPointer<QObject> m_registered;
    QTemporaryDir m_folder;
    Ptv::Bench::PackagesListServices m_services;
    Ptv::Core::RegisteredComponents m_components;
    MDLGraph* m_graph = nullptr;
};

bool link(MDLGraphNodeController& source, MDLGraphNodeController& target, const std::string& input)
{
    return Ptv::MVXDataControl::GraphController::createLink(source.getOutputConnectorControllers().front(),
                                                            target.getInputConnectorController(input));
}

/// Seconds of linking the chain of n Dots and asking for its types.
double dotChain(int n)
{
    World world(n);
    MDLGraphNodeController* source = world.controller->addDefinitionNode("mdl::float");
    MDLGraphNodeController* reader = world.controller->addDefinitionNode("mdl::bench::scale(float)");
    std::vector<MDLGraphNodeController*> dots;
    dots.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        dots.push_back(world.controller->addAtomicNode(MDLGraphController::Passthrough));
    if (!source || !reader || !dots.back())
        Ptv::Bench::failAt("adding the nodes", n);
    auto* instance = static_cast<Zel::MDLDataControl::MDLGraphNodeControllerInstance*>(reader);

    std::size_t typed = 0;
    const auto ask = [&](const MDLGraphNodeController& newest) {
        typed += newest.getOutputMDLType(0).type ? 1 : 0;
        typed += newest.getInputMDLType("input") ? 1 : 0;
        typed += dots.front()->getInputMDLType("input") ? 1 : 0;
        typed += instance->getConnectedInputTypes().front() ? 1 : 0;
    };
    Ptv::Bench::TimedRegion timed;
    bool linked = link(*source, *dots.front(), "input");
    ask(*dots.front());
    for (int i = 1; i < n; ++i) {
        linked = link(*dots[std::size_t(i - 1)], *dots[std::size_t(i)], "input") && linked;
        ask(*dots[std::size_t(i)]);
    }
    linked = link(*dots.back(), *reader, "s") && linked;
    ask(*dots.back());
    const double seconds = timed.seconds();
    // Every Dot's output is typed; the inputs only once the instance is
    // reached, the instance's at the end.
    if (!linked || typed != std::size_t(n) + 4)
        std::fprintf(stderr, "unexpected chain: %zu typed answers for N = %d\n", typed, n);
    return seconds;
}

/// Seconds of generating n arguments, regenerating them, undoing both.
double arrayRegenerate(int n)
{
    World world(n);
    auto* array = dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerArrayConstructor*>(
        world.controller->addAtomicNode(MDLGraphController::ArrayConstructor));
    if (!array)
        Ptv::Bench::failAt("adding the array constructor", n);
    std::vector<Ptv::IRay::Data::SPtr> first;
    std::vector<Ptv::IRay::Data::SPtr> second;
    for (int i = 0; i < n; ++i) {
        first.push_back(Ptv::IRay::MDLFloat::create(float(i)));
        second.push_back(Ptv::IRay::MDLFloat::create(float(n - i)));
    }
    const auto parameters = array->getDynamicParametersController();
    const qsizetype mark = world.executed.size();
    Ptv::Bench::TimedRegion timed;
    const bool made = parameters->setParametersValue(first) && parameters->setParametersValue(second);
    const qsizetype count = parameters->getParameters().size();
    world.undoSince(mark);
    const double seconds = timed.seconds();
    if (!made || count != n || !parameters->getParameters().isEmpty())
        std::fprintf(stderr, "unexpected arguments: %lld, then %lld\n", static_cast<long long>(count),
                     static_cast<long long>(parameters->getParameters().size()));
    return seconds;
}

void BM_DotChain(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(dotChain(int(state.range(0))));
}
BENCHMARK(BM_DotChain)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArrayRegenerate(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(arrayRegenerate(int(state.range(0))));
}
BENCHMARK(BM_ArrayRegenerate)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"dot-chain", [](int n) { dotChain(n); }},
                                    {"array-regenerate", [](int n) { arrayRegenerate(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({"dot chain, typed", 26}, 1000, dotChain);
    Ptv::Bench::printScaling({"array regenerated", 26}, 1000, arrayRegenerate);
    return 0;
}
