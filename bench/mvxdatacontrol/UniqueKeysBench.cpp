// Unique identifiers and fresh uids of the items of one graph list, asked
// once per item, at N and 10N (bench/instruction-ratios.sh counts the
// instructions of each case with --once=CASE:N):
// - inputs-named-alike, outputs-named-alike: N inputs (or outputs) added
//   to a graph one edit each, all asking for the same identifier, so that
//   each is given the next free number;
// - inputs-renamed-alike: each of N inputs renamed, one edit each, to the
//   same identifier (the next free number again);
// - instance-outputs: an instance node of a graph of N outputs, each
//   output of the node given a uid drawn free among those drawn before;
// - input-values-named-alike: N input values added to a node, one edit
//   each, all asking for the same identifier.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/graph/InputValueListController.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/NumberedItems.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXDataControl::DataController;

/// A registered package with two graphs, with the services an edit needs:
/// the first with inputs "a_0", "a_1", ... and one node, the second with
/// outputs "o_0", "o_1", ... (uids from 1 up).
class KeysServices : public Ptv::Bench::PackagesListServices
{
public:
    explicit KeysServices(int inputs = 0, int instancedOutputs = 0)
    {
        package = new Package();
        graph = new Graph();
        graph->identifier.setValueNoHistory("g");
        for (int i = 0; i < inputs; ++i) {
            graph->paramInputs.pushBackNoHistory(Ptv::MVXData::Content::createParamInput(
                QStringLiteral("a_%1").arg(i), 256u, false, std::uint32_t(i + 1)));
        }
        node = new CompNode();
        graph->compNodes.pushBackNoHistory(node);
        package->content.pushBackNoHistory(graph);
        instanced = new Graph();
        instanced->identifier.setValueNoHistory("instanced");
        for (int i = 0; i < instancedOutputs; ++i) {
            instanced->graphOutputs.pushBackNoHistory(Ptv::MVXData::Content::createGraphOutput(
                QStringLiteral("o_%1").arg(i), std::uint32_t(i + 1), 1, std::string(), true));
        }
        package->content.pushBackNoHistory(instanced);
        registerPackage(package, m_folder.filePath(QStringLiteral("keys.mvx")));
    }

    template <typename Edit>
    void edit(const Edit& change)
    {
        modifier->executeModification([&](ModificationContext& context) { return change(context); }, QString());
    }

    Package* package = nullptr;
    Graph* graph = nullptr;
    Graph* instanced = nullptr;
    CompNode* node = nullptr;

private:
    QTemporaryDir m_folder;
};

/// N items added to a list of the graph, one edit each, by `create`
/// asking for the same identifier.
template <typename Create, typename ListOf>
double timeNamedAlike(int n, const Create& create, const ListOf& listOf, const char* stem, const char* what)
{
    KeysServices services;
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i)
        services.edit([&](ModificationContext& context) { return create(context, *services.graph) != nullptr; });
    const double seconds = timed.seconds();
    if (!Ptv::Bench::numberedAlike(listOf(*services.graph), n, stem))
        Ptv::Bench::failAt(what, n);
    return seconds;
}

double timeInputsNamedAlike(int n)
{
    return timeNamedAlike(
        n,
        [](ModificationContext& context, Graph& graph) {
            return DataController::createParamInput(context, graph.paramInputs, 256u, false, QStringLiteral("input"),
                                                    0, DataController::AppendIndex);
        },
        [](const Graph& graph) -> const auto& { return graph.paramInputs; }, "input", "the inputs named alike");
}

double timeOutputsNamedAlike(int n)
{
    return timeNamedAlike(
        n,
        [](ModificationContext& context, Graph& graph) {
            return DataController::createGraphOutput(context, graph, QStringLiteral("output"), 0,
                                                     DataController::AppendIndex);
        },
        [](const Graph& graph) -> const auto& { return graph.graphOutputs; }, "output", "the outputs named alike");
}

double timeInputsRenamedAlike(int n)
{
    KeysServices services(n);
    std::vector<ParamInput*> inputs(services.graph->paramInputs.items().begin(),
                                    services.graph->paramInputs.items().end());
    Ptv::Bench::TimedRegion timed;
    for (ParamInput* input : inputs) {
        services.edit([input](ModificationContext& context) {
            const QString valid = Ptv::MVXDataControl::DataTools::getValidIdentifier(
                Ptv::MVXDataControl::DataTools::ObjectBox(input), QStringLiteral("x"));
            input->identifier.setValue(context, valid.toStdString());
            return true;
        });
    }
    const double seconds = timed.seconds();
    if (!Ptv::Bench::numberedAlike(services.graph->paramInputs, n, "x"))
        Ptv::Bench::failAt("the inputs renamed alike", n);
    return seconds;
}

double timeInstanceOutputs(int n)
{
    KeysServices services(0, n);
    CompNode* node = nullptr;
    Ptv::Bench::TimedRegion timed;
    services.edit([&services, &node](ModificationContext& context) {
        node = DataController::createInstanceNode(context, *services.graph,
                                                  Ptv::Data::DataPointerBox<Graph>(services.instanced));
        return node != nullptr;
    });
    const double seconds = timed.seconds();
    std::unordered_set<unsigned int> uids;
    for (const Ptv::MVXData::Content::CompOutput* output : node->compOutputs.items())
        uids.insert(output->uid.value());
    if (int(node->compOutputs.size()) != n || int(uids.size()) != n)
        Ptv::Bench::failAt("the instance node's outputs", n);
    return seconds;
}

double timeInputValuesNamedAlike(int n)
{
    KeysServices services;
    Ptv::MVXDataControl::InputValueListController values(
        Ptv::Data::DataPointerBox<Ptv::MVXDataControl::InputValueListController::InputValueList>(
            &services.node->inputValues));
    Ptv::Bench::TimedRegion timed;
    for (int i = 0; i < n; ++i)
        values.addInputValue(256u, "value");
    const double seconds = timed.seconds();
    const auto& list = services.node->inputValues;
    if (int(list.size()) != n || list.itemAt(list.size() - 1)->identifier.value() != "#value_" + std::to_string(n - 1))
        Ptv::Bench::failAt("the input values named alike", n);
    return seconds;
}

const std::vector<Ptv::Bench::LinearCase>& cases()
{
    static const std::vector<Ptv::Bench::LinearCase> all = {
        {"inputs-named-alike", 300, timeInputsNamedAlike},
        {"outputs-named-alike", 300, timeOutputsNamedAlike},
        {"inputs-renamed-alike", 300, timeInputsRenamedAlike},
        {"instance-outputs", 1000, timeInstanceOutputs},
        {"input-values-named-alike", 300, timeInputValuesNamedAlike},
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
