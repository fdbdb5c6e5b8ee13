// Module graphs described as plug-ins: the description built from a graph's
// inputs and outputs, the IO watcher's property-level reports, and the
// updater that keeps a shared description in step with the graph; each
// graph edit also undone and redone.
#include "ModuleGraphFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleGraphIOWatcher.h"
#include "moduledatacontrol/ModuleGraphPluginDesc.h"
#include "moduledatacontrol/ModuleGraphPluginDescUpdater.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"

using namespace ModuleGraphFixture;
using Ptv::Module::IOType;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLInput;
using Zel::MDLData::Content::MDLOutput;
using Zel::ModuleDataControl::ModuleGraphIOListener;
using Zel::ModuleDataControl::ModuleGraphIOWatcher;
using Zel::ModuleDataControl::ModuleGraphPluginDesc;
using Zel::ModuleDataControl::ModuleGraphPluginDescUpdater;

namespace {

/// Names of a property table, in order.
std::vector<std::string> namesOf(const Ptv::Module::PropertyDescMapT<PropertyDesc>& table)
{
    std::vector<std::string> names;
    for (const auto& desc : table.getOrdered())
        names.push_back(desc->getName());
    return names;
}

/// Graph "shader": nodes 1, 2, 3, 5 instance "::lib::mix" (parameter "a",
/// float, holding 1), node 4 instances "::lib::bare" (no parameter). Inputs
/// a (1), b (4), c (2); outputs o (3) and an unnamed one (5).
class ModuleGraphPluginDescTest : public ModuleGraphTest
{
protected:
    ModuleGraphPluginDescTest()
    {
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto mix = std::make_shared<PluginDesc>("::lib::mix", "module_graph_instance");
        mix->addInput(std::make_shared<PropertyDesc>("a", Type(Type::KindFloat)));
        mix->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(mix));
        auto bare = std::make_shared<PluginDesc>("::lib::bare", "module_graph_instance");
        bare->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(bare));
        TestGraphController::definition = makeDefinition({module});

        for (const std::uint32_t uid : {1u, 2u, 3u, 4u, 5u, 6u})
            addInstanceNode(uid, uid == 4 ? "::lib::bare" : "::lib::mix");
        addInput(1, "a");
        addInput(4, "b");
        addInput(2, "c");
        addOutput(3, "o");
        addOutput(5, "");
        EXPECT_NE(controller(), nullptr);
        url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString();
    }

    void addInstanceNode(std::uint32_t uid, const std::string& path)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory(path);
        if (path == "::lib::mix")
            instance->operands.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(
                "a", Value::DataT<float>::create(1.0f), true, false));
        node->implementation.setNoHistory(instance);
        graph->nodes.pushBackNoHistory(node);
    }

    /// Appends a graph input or output of the node inside a modification.
    void appendIO(bool input, std::uint32_t uid, const std::string& identifier)
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            Zel::MDLData::Content::MDLIO* io = input ? static_cast<Zel::MDLData::Content::MDLIO*>(new MDLInput())
                                                     : new MDLOutput();
            io->nodeUid.setValueNoHistory(uid);
            io->identifier.setValueNoHistory(identifier);
            if (input)
                graph->inputs.insert(context, 0, io);
            else
                graph->outputs.pushBack(context, io);
        });
    }

    std::string url;
};

/// The watcher's reports as text, in order.
struct WatcherLog
{
    explicit WatcherLog(ModuleGraphIOWatcher& watcher)
    {
        const auto pos = [](std::optional<std::size_t> p) { return p ? std::to_string(*p) : std::string("-"); };
        watcher.propertyDescAddedTopPriority.connect(
            [this, pos](IOType t, const std::shared_ptr<PropertyDesc>& d, std::optional<std::size_t> p) {
                lines.push_back("top " + std::to_string(t) + " " + d->getName() + " " + pos(p));
            });
        watcher.propertyDescAdded.connect(
            [this, pos](IOType t, const std::shared_ptr<PropertyDesc>& d, std::optional<std::size_t> p) {
                lines.push_back("added " + std::to_string(t) + " " + d->getName() + " " + pos(p));
            });
        watcher.propertyDescRemoved.connect([this](IOType t, const std::string& name) {
            lines.push_back("removed " + std::to_string(t) + " " + name);
        });
        watcher.propertyDescMoved.connect(
            [this, pos](IOType t, const std::shared_ptr<PropertyDesc>& d, std::optional<std::size_t> p) {
                lines.push_back("moved " + std::to_string(t) + " " + d->getName() + " " + pos(p));
            });
        watcher.propertyDescRenamed.connect(
            [this](IOType t, const std::shared_ptr<PropertyDesc>& d, const std::string& oldName) {
                lines.push_back("renamed " + std::to_string(t) + " " + d->getName() + " from " + oldName);
            });
        watcher.propertyDescChanged.connect([this](IOType t, const std::shared_ptr<PropertyDesc>& d) {
            lines.push_back("changed " + std::to_string(t) + " " + d->getName());
        });
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

/// The module signals of a description as text.
struct DescLog
{
    explicit DescLog(PluginDesc& desc)
    {
        handles = {desc.inputsChanged.connect([this] { lines.push_back("inputs"); }),
                   desc.outputsChanged.connect([this] { lines.push_back("outputs"); })};
        renames = {desc.inputRenamed.connect([this](const std::string& from, const std::string& to) {
                       lines.push_back("input " + from + ">" + to);
                   }),
                   desc.outputRenamed.connect([this](const std::string& from, const std::string& to) {
                       lines.push_back("output " + from + ">" + to);
                   })};
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
    std::vector<std::shared_ptr<Ptv::Module::Signal<>::Connection>> handles;
    std::vector<std::shared_ptr<Ptv::Module::Signal<const std::string&, const std::string&>::Connection>> renames;
};

} // namespace

TEST_F(ModuleGraphPluginDescTest, DescriptionListsTheDescribableInputsAndOutputs)
{
    // Input a carries a description and a soft range.
    const auto* inputA = controller()->getInputsListener().findGraphIOByName("a");
    ASSERT_NE(inputA, nullptr);
    ASSERT_NE(inputA->annotationListController, nullptr);
    inputA->annotationListController->getDescriptionAnnotation()->setValue(Value::DataT<std::string>::create("Mix"));
    inputA->annotationListController->getRangeAnnotation(true, Type(Type::KindFloat2))
        ->setRange({Value::DataT<float>::create(0.5f), Value::DataT<float>::create(2.0f)});

    const auto desc = ModuleGraphPluginDesc::create(url);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->getIdentifier(), url);
    EXPECT_EQ(desc->getPluginKind(), "mdl_graph_instance");
    EXPECT_EQ(desc->getGraph().get(), graph);
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o"}));
    const auto a = desc->getInputs().get("a");
    EXPECT_EQ(a->getType(), Type(Type::KindFloat));
    EXPECT_EQ(a->getDefaultValue(), Value::DataT<float>::create(0.0f)); // the type's, not the node's 1
    ASSERT_EQ(a->getAcceptedTypes().getTypes().size(), 1u);
    EXPECT_EQ(a->getMetadata().getDescription(), "Mix");
    EXPECT_EQ(a->getMetadata().getSoftRangeMax(), Value::DataT<float>::create(2.0f));
    EXPECT_TRUE(desc->getInputs().get("c")->getMetadata().getSoftRangeMax().isEmpty());

    // Each call builds a new description with equal tables; the graph
    // controller answers the URL with one too.
    const auto again = ModuleGraphPluginDesc::create(url);
    EXPECT_NE(again, desc);
    EXPECT_EQ(namesOf(again->getInputs()), namesOf(desc->getInputs()));
    const auto answered = controller()->getPluginDesc(url);
    EXPECT_NE(dynamic_cast<ModuleGraphPluginDesc*>(answered.get()), nullptr);

    // Other kinds than input and output have no name and no description.
    const auto& record = controller()->getInputsListener().graphIOs().front();
    EXPECT_EQ(ModuleGraphIOListener::propertyName(IOType(2), record), "");
    EXPECT_EQ(ModuleGraphIOListener::createPropertyDesc(IOType(2), record), nullptr);
    EXPECT_EQ(ModuleGraphIOListener::propertyName(Ptv::Module::IOTypeOutput, record), "a");

    EXPECT_EQ(ModuleGraphPluginDesc::getOutputNodeUid(url, "o"), 3u);
    EXPECT_EQ(ModuleGraphPluginDesc::getOutputNodeUid(url + "::", "o"), 3u);
    EXPECT_EQ(ModuleGraphPluginDesc::getOutputNodeUid(url, "p"), 0u);
}

TEST_F(ModuleGraphPluginDescTest, OnlyLiveModuleGraphsAreDescribed)
{
    auto* compositing = new Ptv::MVXData::Content::Graph();
    compositing->identifier.setValueNoHistory("comp");
    package->content.pushBackNoHistory(compositing);
    const std::string compositingUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(compositing).toStdString();
    ASSERT_FALSE(compositingUrl.empty());
    EXPECT_EQ(ModuleGraphPluginDesc::create(compositingUrl), nullptr);
    EXPECT_EQ(ModuleGraphPluginDesc::create(url + "nothing"), nullptr);

    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    EXPECT_EQ(ModuleGraphPluginDesc::create(url), nullptr);
    EXPECT_EQ(ModuleGraphPluginDesc::getOutputNodeUid(url, "o"), 0u);
    ASSERT_TRUE(undo());
    EXPECT_NE(ModuleGraphPluginDesc::create(url), nullptr);
    ASSERT_TRUE(redo());
    EXPECT_EQ(ModuleGraphPluginDesc::create(url), nullptr);
}

TEST_F(ModuleGraphPluginDescTest, WatcherReportsPropertyDescriptionsOfIOChanges)
{
    ModuleGraphIOWatcher watcher{ModuleGraphIOWatcher::GraphBox(graph)};
    EXPECT_EQ(watcher.graphController(), controller());
    WatcherLog log(watcher);

    appendIO(true, 6, "d");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"top 0 d 0", "added 0 d 0"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"removed 0 d"}));
    ASSERT_TRUE(redo());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"top 0 d 0", "added 0 d 0"}));

    // An input of a node without parameters is not describable.
    appendIO(true, 4, "e");
    EXPECT_TRUE(log.take().empty());

    // Move: inputs e, d, a, b, c; d to position 2.
    controller()->getInputsListener().moveGraphIO(1, 2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"moved 0 d 2"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"moved 0 d 1"}));
    ASSERT_TRUE(redo());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"moved 0 d 2"}));

    // Rename, then a change of an output's annotations.
    auto* inputA = graph->inputs.itemAt(1); // e, a, d, b, c
    ASSERT_EQ(inputA->identifier.value(), "a");
    edit([&](Ptv::Data::ModificationContext& context) { inputA->identifier.setValue(context, "x"); });
    EXPECT_EQ(log.take(), (std::vector<std::string>{"renamed 0 x from a", "changed 0 x"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"renamed 0 a from x", "changed 0 a"}));
    ASSERT_TRUE(redo());
    log.take();
    const auto* output = controller()->getOutputsListener().findGraphIOByName("o");
    output->annotationListController->getDisplayNameAnnotation()->setValue(Value::DataT<std::string>::create("O"));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed 1 o"}));

    // Removing an output reports its name, also the undescribable one.
    edit([&](Ptv::Data::ModificationContext& context) { graph->outputs.eraseRange(context, 0, 2); });
    EXPECT_EQ(log.take(), (std::vector<std::string>{"removed 1 o", "removed 1 "}));

    // A graph outside the live tree is not watched.
    MDLGraph detached;
    ModuleGraphIOWatcher silent{ModuleGraphIOWatcher::GraphBox(&detached)};
    EXPECT_EQ(silent.graphController(), nullptr);
}

TEST_F(ModuleGraphPluginDescTest, UpdaterKeepsTheDescriptionInStepThroughUndoAndRedo)
{
    std::shared_ptr<PluginDesc> desc = ModuleGraphPluginDesc::create(url);
    ASSERT_NE(desc, nullptr);
    ModuleGraphPluginDescUpdater updater(controller(), desc);
    EXPECT_EQ(updater.getPluginDesc(), desc);
    DescLog log(*desc);

    struct Step
    {
        const char* label;
        std::function<void()> run;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        std::vector<std::string> signals;
    };
    const std::vector<Step> steps = {
        {"input added at 0", [&] { appendIO(true, 6, "d"); }, {"d", "a", "c"}, {"o"}, {"inputs"}},
        {"output appended", [&] { appendIO(false, 1, "p"); }, {"d", "a", "c"}, {"o", "p"}, {"outputs"}},
        {"another output appended", [&] { appendIO(false, 2, "q"); }, {"d", "a", "c"}, {"o", "p", "q"}, {"outputs"}},
        {"input moved", [&] { controller()->getInputsListener().moveGraphIO(0, 3); }, {"a", "c", "d"},
         {"o", "p", "q"}, {"inputs"}},
        {"input renamed",
         [&] {
             edit([&](Ptv::Data::ModificationContext& context) {
                 graph->inputs.itemAt(3)->identifier.setValue(context, "x");
             });
         },
         {"a", "c", "x"}, {"o", "p", "q"}, {"input d>x", "input x>x"}},
        // Outputs removed in one edit are told of together.
        {"two outputs removed",
         [&] { edit([&](Ptv::Data::ModificationContext& context) { graph->outputs.eraseRange(context, 2, 2); }); },
         {"a", "c", "x"}, {"o"}, {"outputs"}},
        {"input removed",
         [&] { edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.eraseRange(context, 0, 1); }); },
         {"c", "x"}, {"o"}, {"inputs"}},
    };
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> states = {
        {namesOf(desc->getInputs()), namesOf(desc->getOutputs())}};
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(namesOf(desc->getInputs()), step.inputs) << step.label;
        EXPECT_EQ(namesOf(desc->getOutputs()), step.outputs) << step.label;
        EXPECT_EQ(log.take(), step.signals) << step.label;
        states.emplace_back(step.inputs, step.outputs);
    }
    // Undone step by step, then redone: the description follows. (An undone
    // removal adds the IO back where it was.)
    for (std::size_t i = steps.size(); i-- > 0;) {
        ASSERT_TRUE(undo()) << steps[i].label;
        const auto& [inputs, outputs] = states[i];
        EXPECT_EQ(namesOf(desc->getInputs()), inputs) << "undo " << steps[i].label;
        EXPECT_EQ(namesOf(desc->getOutputs()), outputs) << "undo " << steps[i].label;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_TRUE(redo()) << steps[i].label;
        EXPECT_EQ(namesOf(desc->getInputs()), steps[i].inputs) << "redo " << steps[i].label;
        EXPECT_EQ(namesOf(desc->getOutputs()), steps[i].outputs) << "redo " << steps[i].label;
    }
}

TEST_F(ModuleGraphPluginDescTest, AnInputRenamedOntoATakenNameLeavesTheDescriptionAsTheGraphGivesIt)
{
    // Inputs a (node 1) and c (node 2) are described; a takes the name c.
    std::shared_ptr<PluginDesc> desc = ModuleGraphPluginDesc::create(url);
    ASSERT_NE(desc, nullptr);
    ModuleGraphPluginDescUpdater updater(controller(), desc);
    DescLog log(*desc);
    const auto expectAsMadeAnew = [&](const char* step) {
        const auto fresh = ModuleGraphPluginDesc::create(url);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(namesOf(desc->getInputs()), namesOf(fresh->getInputs())) << step;
        for (const auto& input : fresh->getInputs().getOrdered()) {
            const auto kept = desc->getInputs().get(input->getName());
            ASSERT_NE(kept, nullptr) << step;
            EXPECT_EQ(kept->getType(), input->getType()) << step;
        }
    };
    edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, "c"); });
    expectAsMadeAnew("after the rename");
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"c"}));
    // What was done is announced: the table changed, no input renamed.
    for (const std::string& line : log.take())
        EXPECT_EQ(line.rfind("input a>", 0), std::string::npos) << line;
    ASSERT_TRUE(undo());
    expectAsMadeAnew("after the undo");
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(redo());
    expectAsMadeAnew("after the redo");
}

TEST_F(ModuleGraphPluginDescTest, UpdaterHandlesReportsDirectly)
{
    auto desc = std::make_shared<PluginDesc>("d", "mdl_graph_instance");
    for (const char* name : {"a", "b", "c"})
        desc->getInputs().add(std::make_shared<PropertyDesc>(name, Type(Type::KindFloat)));
    desc->getOutputs().add(std::make_shared<PropertyDesc>("o", Type(Type::KindFloat)));
    ModuleGraphPluginDescUpdater updater(controller(), desc);
    DescLog log(*desc);
    const auto make = [](const char* name) { return std::make_shared<PropertyDesc>(name, Type(Type::KindFloat)); };
    const auto input = Ptv::Module::IOTypeInput;
    const auto outputType = Ptv::Module::IOTypeOutput;

    updater.propertyDescMoved(input, make("a"), 1);
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"b", "a", "c"}));
    updater.propertyDescMoved(input, make("b"), 2);
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"inputs", "inputs"}));
    updater.propertyDescMoved(input, make("zz"), 0); // unknown: nothing
    updater.propertyDescAdded(input, make("a"), 0); // name taken: nothing
    updater.propertyDescRemoved(input, "");         // empty name: nothing
    updater.propertyDescAdded(IOType(2), make("q"), 0);
    updater.propertyDescRemoved(IOType(2), "a");
    EXPECT_TRUE(log.take().empty());

    updater.propertyDescAdded(outputType, make("p"), std::nullopt);
    updater.propertyDescAdded(outputType, make("q"), 7);
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o", "p", "q"}));
    const auto replacement = make("c");
    updater.propertyDescRenamed(input, replacement, "c");
    EXPECT_EQ(desc->getInputs().getOrdered()[1], replacement);
    // A change of an output the table lacks renames nothing: the outputs
    // are made again from the graph (its one described output o).
    updater.propertyDescChanged(outputType, make("missing"));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"outputs", "outputs", "input c>c", "output o>o", "outputs"}));
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o"}));
    updater.propertyDescAdded(outputType, make("p"), std::nullopt);
    updater.propertyDescAdded(outputType, make("q"), std::nullopt);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"outputs", "outputs"}));

    // A removed output drops the outputs that no live output answers to,
    // by name: live o (the unnamed one has no description), described o,
    // p, q -> p and q go, told by one signal.
    updater.propertyDescRemoved(outputType, "whatever");
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o"}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"outputs"}));
}

TEST_F(ModuleGraphPluginDescTest, AListenerMayEndTheUpdaterWhileOutputsVanish)
{
    // The description holds the live output o and two stale ones; the
    // announcement, made when both are gone, has a listener that ends the
    // updater and drops the description.
    auto desc = std::make_shared<PluginDesc>("d", "mdl_graph_instance");
    for (const char* name : {"o", "stale1", "stale2"})
        desc->getOutputs().add(std::make_shared<PropertyDesc>(name, Type(Type::KindFloat)));
    auto updater = std::make_unique<ModuleGraphPluginDescUpdater>(controller(), desc);
    const std::weak_ptr<PluginDesc> watched = desc;
    std::vector<std::size_t> heard;
    auto ending = desc->outputsChanged.connect([&] {
        heard.push_back(watched.lock()->getOutputs().size());
        updater.reset();
        desc.reset();
    });
    updater->propertyDescRemoved(Ptv::Module::IOTypeOutput, "stale1");
    EXPECT_EQ(updater, nullptr);
    EXPECT_EQ(heard, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(watched.expired());
}

TEST_F(ModuleGraphPluginDescTest, AListenerMayDropTheDescriptionWhileItIsRebuilt)
{
    // The first announcement of the rebuild drops the only owner of the
    // description: the rebuild goes on to its end on the description it
    // holds, announcing every input and output that has a description.
    auto desc = std::make_shared<PluginDesc>("d", "mdl_graph_instance");
    const std::weak_ptr<PluginDesc> watched = desc;
    std::vector<std::string> heard;
    auto inputs = desc->inputRenamed.connect([&](const std::string& name, const std::string&) {
        heard.push_back(name);
        desc.reset();
    });
    auto outputs = desc->outputRenamed.connect([&](const std::string& name, const std::string&) { heard.push_back(name); });
    auto tables = desc->outputsChanged.connect([&] { heard.push_back("outputs"); });
    Zel::ModuleDataControl::ModuleReferencedGraphConnection::rebuildPluginDescFromGraph(desc, *controller());
    EXPECT_EQ(desc, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "o", "outputs"})); // b has no parameter
    EXPECT_TRUE(watched.expired());
}

TEST_F(ModuleGraphPluginDescTest, VanishedOutputsAreFoundByNameWhenTheCountsAgree)
{
    // The graph has outputs o and p; the description holds o and a stale s.
    appendIO(false, 1, "p");
    auto desc = std::make_shared<PluginDesc>("d", "mdl_graph_instance");
    for (const char* name : {"o", "stale"})
        desc->getOutputs().add(std::make_shared<PropertyDesc>(name, Type(Type::KindFloat)));
    ModuleGraphPluginDescUpdater updater(controller(), desc);
    appendIO(false, 2, "q");
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o", "stale", "q"}));
    // Removing q leaves two live outputs (o, p) against two described ones
    // (o, stale) after the removal: the stale one goes all the same.
    edit([&](Ptv::Data::ModificationContext& context) { graph->outputs.eraseRange(context, 3, 1); });
    EXPECT_EQ(namesOf(desc->getOutputs()), (std::vector<std::string>{"o"}));

    // A null description ignores every report.
    ModuleGraphPluginDescUpdater idle(controller(), nullptr);
    appendIO(false, 2, "r");
    EXPECT_EQ(idle.getPluginDesc(), nullptr);
}
