// Compositing graphs described as plug-ins ("mvxinstance"): what `create`
// accepts, the order of the input and output tables, and how the
// description follows the graph (whole tables rebuilt on list changes, one
// entry replaced in place on a change inside it), through undo and redo.
#include "MVXInstanceFixture.h"

#include "module/PropertyDesc.h"
#include "mvxdata/desc/Parameter.h"
#include "moduledatacontrol/ModuleGraphPluginDesc.h"
#include "moduledatacontrol/MVXPluginDesc.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PropertyDesc;
using Zel::ModuleDataControl::MVXPluginDesc;

namespace {

// Reads the ordered view of the table, so comparing the result checks positions as well as names.
QStringList tableNames(const Ptv::Module::PropertyDescMapT<PropertyDesc>& table)
{
    QStringList names;
    for (const auto& desc : table.getOrdered())
        names.append(QString::fromStdString(desc->getName()));
    return names;
}

/// The module signals of a description as text, in emission order.
class MVXDescLog
{
public:
    // The lambdas capture this object, so a log must stay where it was built. The tests declare it
    // after the description it listens to, and it is therefore destroyed first.
    explicit MVXDescLog(MVXPluginDesc& desc)
    {
        m_handles = {desc.inputsChanged.connect([this] { lines.append("inputs"); }),
                     desc.outputsChanged.connect([this] { lines.append("outputs"); })};
        // Both names are logged: renaming "B" to "B2" gives "input B B2", while a change that
        // keeps the name gives "input B B".
        m_renames = {desc.inputRenamed.connect([this](const std::string& from, const std::string& to) {
                         lines.append(QStringLiteral("input %1 %2").arg(from.c_str(), to.c_str()));
                     }),
                     desc.outputRenamed.connect([this](const std::string& from, const std::string& to) {
                         lines.append(QStringLiteral("output %1 %2").arg(from.c_str(), to.c_str()));
                     })};
    }
    // Empties the log as it returns it, so each check covers just the signals since the previous
    // call.
    QStringList take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }

    QStringList lines;

private:
    std::vector<std::shared_ptr<Ptv::Module::Signal<>::Connection>> m_handles;
    std::vector<std::shared_ptr<Ptv::Module::Signal<const std::string&, const std::string&>::Connection>> m_renames;
};

class MVXPluginDescTest : public MVXInstanceTest
{
protected:
    // The base class constructor has already loaded the graph, so its controller can be asked
    // here. Reading the names from the controller keeps the expected tables in step with the
    // parameter list; the "$" matches the prefix that descriptions of the common set carry.
    MVXPluginDescTest()
    {
        for (const auto* parameter : compController()->getParametersController()->getParameterControllers())
            baseNames.append(QString::fromStdString("$" + parameter->getParameterDesc()->identifier));
    }

    // Spells out the table order: the four internal parameters, the base parameters, the tweak
    // inputs, then the entry inputs.
    QStringList expectedInputs(const QStringList& tweaks, const QStringList& entries) const
    {
        return QStringList{"$intern:tiling", "$intern:directx_normal", "$intern:use_physical_size", "$intern:uvw"} +
               baseNames + tweaks + entries;
    }

    // Looks the input up anew on each call, by its current name: after "B" has become "B2", asking
    // for "B" no longer finds it until the rename is undone.
    Ptv::MVXDataControl::TweakInputController* tweak(const std::string& identifier) const
    {
        return compController()->getInputsController()->findInputByIdentifier(identifier);
    }

    QStringList baseNames;
};

} // namespace

TEST_F(MVXPluginDescTest, CreatedForLiveCompositingGraphsOnly)
{
    const auto desc = MVXPluginDesc::create(compUrl());
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->getIdentifier(), compUrl());
    EXPECT_EQ(desc->getPluginKind(), "mvxinstance");
    EXPECT_EQ(desc->getGraph().get(), comp);
    EXPECT_EQ(desc->graphController(), compController());
    EXPECT_TRUE(desc->getMetadata().getValues().empty());
    // Every call builds a new description.
    EXPECT_NE(MVXPluginDesc::create(compUrl()), desc);

    // Three ways to get null: an object that exists but is a module graph, a URL that leads
    // nowhere, and an empty URL.
    const std::string moduleUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString();
    EXPECT_EQ(MVXPluginDesc::create(moduleUrl), nullptr);
    EXPECT_EQ(MVXPluginDesc::create("pkg:///nothing/here"), nullptr);
    EXPECT_EQ(MVXPluginDesc::create(""), nullptr);

    // The module graph controller asks for a compositing graph first, then
    // for a module graph.
    ASSERT_NE(controller(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MVXPluginDesc>(controller()->getPluginDesc(compUrl())), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Zel::ModuleDataControl::ModuleGraphPluginDesc>(
                  controller()->getPluginDesc(moduleUrl)),
              nullptr);

    // A graph taken out of the tree is no longer described.
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.eraseObject(c, comp); });
    EXPECT_EQ(MVXPluginDesc::create(compUrl()), nullptr);
    EXPECT_EQ(desc->graphController(), nullptr);
}

TEST_F(MVXPluginDescTest, TablesListParametersInputsAndOutputsInOrder)
{
    const auto desc = MVXPluginDesc::create(compUrl());
    ASSERT_NE(desc, nullptr);
    // "A" is the first input in the graph's content but the last in the table, because entry
    // inputs follow the tweak inputs.
    EXPECT_EQ(tableNames(desc->getInputs()), expectedInputs({"B", "C"}, {"A"}));
    EXPECT_EQ(tableNames(desc->getOutputs()), (QStringList{"out", "mask"}));
    EXPECT_EQ(desc->getInputs().get("B")->getMetadata().getDisplayName(), "Bee");
    EXPECT_EQ(desc->getInputs().get("B")->getMetadata().getDisplayGroup(), "MVX Graph Inputs");
    EXPECT_EQ(desc->getInputs().get("A")->getMetadata().get("gui::properties_hidden"), "1");
    // front() must not be called on an empty list, so without base parameters this check is
    // skipped.
    if (!baseNames.isEmpty()) {
        const auto base = desc->getInputs().get(baseNames.front().toStdString());
        EXPECT_EQ(base->getMetadata().getDisplayGroup(), "MVX Graph Base Parameters");
    }

    // A graph without inputs, parameters or outputs: the common parameters
    // and their base parameters alone.
    auto* empty = new Ptv::MVXData::Content::Graph();
    // The new graph gets its identifier and uid without history, and one recorded edit then adds
    // it. Its URL is asked for after that, since `create` describes graphs that are in the tree.
    empty->identifier.setValueNoHistory("Empty");
    empty->uid.setValueNoHistory(22);
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.pushBack(c, empty); });
    const auto emptyDesc = MVXPluginDesc::create(Ptv::MVXDataControl::UrlTools::getObjectUrl(empty).toStdString());
    ASSERT_NE(emptyDesc, nullptr);
    EXPECT_EQ(tableNames(emptyDesc->getInputs()), expectedInputs({}, {}));
    EXPECT_TRUE(emptyDesc->getOutputs().empty());
}

TEST_F(MVXPluginDescTest, FollowsTheGraphThroughUndoAndRedo)
{
    const auto desc = MVXPluginDesc::create(compUrl());
    ASSERT_NE(desc, nullptr);
    // A second description of the same graph, with its own log, shows that several can follow one
    // graph and each sends its own signals.
    const auto twin = MVXPluginDesc::create(compUrl());
    MVXDescLog log(*desc);
    MVXDescLog twinLog(*twin);
    const QStringList inputs = expectedInputs({"B", "C"}, {"A"});
    const QStringList outputs{"out", "mask"};
    // With n base parameters this is 4 + n: the four internal names and the base names come before
    // "B", the first tweak input.
    const std::size_t bPosition = std::size_t(inputs.indexOf("B"));

    // Each row holds the tables after the change, the signals for running and redoing it, and
    // those for undoing it. The last two differ for a rename, where undo reports the names the
    // other way round. Rows are written against the initial graph, so each must be fully undone
    // before the next.
    const struct
    {
        const char* what;
        std::function<void()> run;
        QStringList signals;
        QStringList inputs;
        QStringList outputs;
        QStringList undoSignals;
    } steps[] = {
        {"a change inside an input replaces its entry in place",
         [&] { tweak("B")->setLabel(QStringLiteral("Bigger")); },
         {"input B B"},
         inputs,
         outputs,
         {"input B B"}},
        {"a renamed input is found under its new name",
         [&] { tweak("B")->setIdentifier(QStringLiteral("B2")); },
         {"input B B2"},
         expectedInputs({"B2", "C"}, {"A"}),
         outputs,
         {"input B2 B"}},
        {"a new input rebuilds the table",
         [&] { compController()->getInputsController()->addTweakInput(0x100, QStringLiteral("D")); },
         {"inputs"},
         expectedInputs({"B", "C", "D"}, {"A"}),
         outputs,
         {"inputs"}},
        {"a moved input rebuilds the table",
         [&] { compController()->getInputsController()->moveTweakInput(1, 0); },
         {"inputs"},
         expectedInputs({"C", "B"}, {"A"}),
         outputs,
         {"inputs"}},
        {"a change inside an output replaces its entry",
         [&] { compController()->getOutputControllerByIdentifier("mask")->setLabel(QStringLiteral("Mask")); },
         {"output mask mask"},
         inputs,
         outputs,
         {"output mask mask"}},
        {"a removed output rebuilds the outputs",
         [&] {
             // Takes out the first output, "out", and leaves "mask". This alters the list itself,
             // so the whole table is announced instead of a single entry.
             edit([&](Ptv::Data::ModificationContext& c) { comp->graphOutputs.eraseRange(c, 0, 1); });
         },
         {"outputs"},
         inputs,
         {"mask"},
         {"outputs"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared so that the assertion after the run proves this step recorded an action;
        // otherwise the undo below could revert something older.
        services.executed.clear();
        step.run();
        ASSERT_FALSE(services.executed.isEmpty());
        for (const auto* description : {desc.get(), twin.get()}) {
            EXPECT_EQ(tableNames(description->getInputs()), step.inputs);
            EXPECT_EQ(tableNames(description->getOutputs()), step.outputs);
        }
        // Taken before the undo, or the signals of both directions would run together in one list.
        EXPECT_EQ(log.take(), step.signals);
        EXPECT_EQ(twinLog.take(), step.signals);
        ASSERT_TRUE(undo());
        EXPECT_EQ(tableNames(desc->getInputs()), inputs);
        EXPECT_EQ(tableNames(desc->getOutputs()), outputs);
        EXPECT_EQ(log.take(), step.undoSignals);
        // Redo has to send the same signals as the first run, not merely restore the same tables.
        ASSERT_TRUE(redo());
        EXPECT_EQ(tableNames(desc->getInputs()), step.inputs);
        EXPECT_EQ(log.take(), step.signals);
        // Returns to the initial graph for the next row. Both logs are emptied without a check;
        // the twin's still holds the signals of the undo, the redo and this second undo.
        ASSERT_TRUE(undo());
        log.take();
        twinLog.take();
    }

    // In place: the replaced entry carries the new texts at the old place.
    tweak("B")->setLabel(QStringLiteral("Bigger"));
    // The position computed at the start still holds because every step was undone. The ordered
    // list is read again for each check, since a change swaps the entry for another object.
    EXPECT_EQ(desc->getInputs().getOrdered()[bPosition]->getMetadata().getDisplayName(), "Bigger");
    EXPECT_EQ(desc->getInputs().get("B"), desc->getInputs().getOrdered()[bPosition]);
    tweak("B")->setIdentifier(QStringLiteral("B3"));
    // The rename must drop the old key and leave the entry in its place, so lookup by the new name
    // and by position reach the same object.
    EXPECT_EQ(desc->getInputs().get("B"), nullptr);
    EXPECT_EQ(desc->getInputs().get("B3"), desc->getInputs().getOrdered()[bPosition]);
}

TEST_F(MVXPluginDescTest, AGraphThatGoesLeavesTheTablesAsTheyWere)
{
    const auto desc = MVXPluginDesc::create(compUrl());
    ASSERT_NE(desc, nullptr);
    MVXDescLog log(*desc);
    const QStringList inputs = tableNames(desc->getInputs());
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.eraseObject(c, comp); });
    EXPECT_EQ(tableNames(desc->getInputs()), inputs);
    EXPECT_EQ(tableNames(desc->getOutputs()), (QStringList{"out", "mask"}));
    // Updating by hand while the graph is gone must do nothing: the tables keep their last
    // contents and no signal is sent, so users of the description do not see it suddenly empty.
    desc->updateInputs();
    desc->updateOutputs();
    EXPECT_EQ(tableNames(desc->getInputs()), inputs);
    EXPECT_TRUE(log.take().isEmpty());
    ASSERT_TRUE(undo());
    // Back in the tree, the graph is followed again.
    desc->updateOutputs();
    // Exactly one signal is expected. The log was emptied before the undo, so this also shows that
    // putting the graph back sent none by itself, and that an update announces the table even when
    // its names are unchanged.
    EXPECT_EQ(log.take(), (QStringList{"outputs"}));
}
