// The announcements of a module graph's inputs survive what their slots
// do: the shared slot-edit table run on the inputs listener while a node
// is exposed or hidden through its controller and while an input is
// renamed. What is left is as a listener attached afresh sees it, and
// changes are announced only for the inputs of nodes that have a
// controller. A slot announcing again undoes the step and makes it again
// from inside the announcement; the controllers belong to the data tree's
// thread, so the thread a slot waits for leaves them alone; a slot's
// exception reaches the caller of the step.
#include "ModuleGraphFixture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include <QPointer>

#include "core/IUndoableCommand.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "mvxdata/content/Package.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "support/EmitterSlotEdits.h"

using namespace ModuleGraphFixture;
using Zel::MDLData::Content::MDLInput;
using Zel::ModuleDataControl::ModuleGraphIOListener;
using Zel::ModuleDataControl::ModuleNodeController;

namespace {

enum class Step { Expose, Hide, Rename };

/// Nodes 1, 2 and 3 instance "::lib::value"; nodes 1 and 3 are the graph's
/// inputs "A" and "C", and the command before renamed "C" to "D". The step
/// exposes node 2, hides node 1 or renames "A"; dropping the emitter erases
/// the step's node, closing its owner erases the graph, the sibling is
/// node 3's input.
class ModuleGraphInputSlots : public ModuleGraphTest,
                              public ::testing::WithParamInterface<std::tuple<Step, std::size_t>>,
                              public TestSupport::EmitterSurroundings
{
protected:
    ModuleGraphInputSlots()
    {
        TestGraphController::graphInput = true;
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto desc = std::make_shared<Ptv::Module::PluginDesc>("::lib::value", "module_graph_instance");
        desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>("a", Ptv::Module::Type(Ptv::Module::Type::KindFloat)));
        desc->addOutput(
            std::make_shared<Ptv::Module::PropertyDesc>("out", Ptv::Module::Type(Ptv::Module::Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        TestGraphController::definition = makeDefinition({module});
        for (const std::uint32_t uid : {1u, 2u, 3u}) {
            auto* node = new MDLGraphNode();
            node->uid.setValueNoHistory(uid);
            auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance();
            instance->mdlPath.setValueNoHistory("::lib::value");
            instance->operands.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(
                "a", Ptv::Module::Value::DataT<float>::create(0.0f), true, false));
            node->implementation.setNoHistory(instance);
            graph->nodes.pushBackNoHistory(node);
        }
        addInput(1, "A");
        addInput(3, "C");
        EXPECT_NE(controller(), nullptr);
        edit([&](Ptv::Data::ModificationContext& context) { inputOf(3)->identifier.setValue(context, "D"); });
        prior = services.executed.isEmpty() ? nullptr : services.executed.last();
    }
    ~ModuleGraphInputSlots() override { TestGraphController::graphInput = false; }

    Step step() const { return std::get<0>(GetParam()); }
    std::uint32_t stepNode() const { return step() == Step::Expose ? 2 : 1; }

    MDLInput* inputOf(std::uint32_t uid) const
    {
        for (MDLInput* input : graph->inputs.items()) {
            if (input->nodeUid.value() == uid)
                return input;
        }
        return nullptr;
    }
    ModuleNodeController* node(std::uint32_t uid)
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
    }

    void dropEmitter() override
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            for (MDLGraphNode* node : graph->nodes.items()) {
                if (node->uid.value() == stepNode()) {
                    graph->nodes.eraseObject(context, node);
                    return;
                }
            }
        });
    }
    void closeOwner() override
    {
        edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
        graph = nullptr;
    }
    void removeSibling() override
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            if (MDLInput* sibling = inputOf(3))
                graph->inputs.eraseObject(context, sibling);
        });
    }
    void addSibling() override
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* input = new MDLInput();
            input->nodeUid.setValueNoHistory(3);
            input->identifier.setValueNoHistory("S");
            graph->inputs.pushBack(context, input);
        });
    }
    void undoPrevious() override
    {
        if (const auto undoable = prior.dynamicCast<Ptv::Core::IUndoableCommand>())
            undoable->undo();
    }
    void revokeSelf() override { QObject::disconnect(connection); }
    void emitAgain() override { again(); }
    void waitForOther() override { TestSupport::waitForAnotherThread({}); }

    /// Each record: its name and the uid of its node controller ("-" for
    /// none).
    static QStringList describe(const ModuleGraphIOListener& listener)
    {
        QStringList lines;
        for (const auto& record : listener.graphIOs()) {
            lines.append(QString::fromStdString(record.currentName()) + QLatin1Char(' ') +
                         (record.nodeController ? QString::number(record.nodeController->getNodeUid())
                                                : QStringLiteral("-")));
        }
        return lines;
    }

    Ptv::Core::ICommand::SPtr prior;
    QMetaObject::Connection connection;
    /// The step undone and made again, from inside its announcement.
    std::function<void()> again;
};

TEST_P(ModuleGraphInputSlots, TheInputsSurviveWhatTheirSlotsDo)
{
    const TestSupport::EmitterSlotEdit& slotEdit = TestSupport::emitterListenerActions().at(std::get<1>(GetParam()));
    ModuleGraphIOListener& inputs = controller()->getInputsListener();
    const QPointer<ModuleNodeController> stepped(node(stepNode()));
    ASSERT_TRUE(stepped);
    bool acted = false;
    const auto act = [&] {
        if (acted)
            return;
        acted = true;
        slotEdit.act(*this);
    };
    int uncontrolled = 0;
    QObject::connect(&inputs, &ModuleGraphIOListener::graphIOChanged, [&](const ModuleGraphIOListener::GraphIO& io) {
        uncontrolled += io.nodeController ? 0 : 1;
    });
    std::function<void()> run;
    switch (step()) {
    case Step::Expose:
        connection = QObject::connect(&inputs, &ModuleGraphIOListener::graphIOAdded, act);
        run = [&] { stepped->setIsGraphInput(true); };
        again = [&] {
            stepped->setIsGraphInput(false);
            stepped->setIsGraphInput(true);
        };
        break;
    case Step::Hide:
        connection = QObject::connect(&inputs, &ModuleGraphIOListener::graphIORemoved, act);
        run = [&] { stepped->setIsGraphInput(false); };
        again = [&] {
            stepped->setIsGraphInput(true);
            stepped->setIsGraphInput(false);
        };
        break;
    case Step::Rename:
        connection = QObject::connect(&inputs, &ModuleGraphIOListener::graphIORenamed, act);
        run = [&] { edit([&](Ptv::Data::ModificationContext& context) { inputOf(1)->identifier.setValue(context, "R"); }); };
        again = [&] {
            edit([&](Ptv::Data::ModificationContext& context) { inputOf(1)->identifier.setValue(context, "A"); });
            run();
        };
        break;
    }
    TestSupport::runStepUnderAction(slotEdit.throwsOut, true, run);
    EXPECT_TRUE(acted) << slotEdit.name;
    QObject::disconnect(connection);
    EXPECT_EQ(uncontrolled, 0) << slotEdit.name;
    if (!graph)
        return;
    ModuleGraphIOListener rebuilt;
    rebuilt.attachToInputs(controller());
    EXPECT_EQ(describe(controller()->getInputsListener()), describe(rebuilt)) << slotEdit.name;
    if (stepped) {
        EXPECT_EQ(stepped->isGraphInput(), inputOf(stepNode()) != nullptr) << slotEdit.name;
    }
}

std::string inputSlotCaseName(const ::testing::TestParamInfo<std::tuple<Step, std::size_t>>& info)
{
    static const char* const steps[] = {"Expose", "Hide", "Rename"};
    return std::string(steps[int(std::get<0>(info.param))]) +
           TestSupport::tableCaseName(TestSupport::emitterListenerActions().at(std::get<1>(info.param)).name);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(StepsAndSlots, ModuleGraphInputSlots,
                         ::testing::Combine(::testing::Values(Step::Expose, Step::Hide, Step::Rename),
                                            ::testing::Range(std::size_t(0), TestSupport::emitterListenerActions().size())),
                         inputSlotCaseName);
