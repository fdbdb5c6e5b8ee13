// A constant node's exposure survives what the slots of its announcement
// do: the shared slot-edit table run on `isExposedChanged` while the node
// is exposed or hidden. What is left is as the data says: every constant
// left takes links exactly while exposed and is a graph input exactly then.
// A slot announcing again hides and shows the node again (or the reverse);
// the controllers belong to the data tree's thread, so the thread a slot
// waits for leaves them alone; a slot's exception reaches the caller of
// the setter, and the exposure is still as the data says.
#include "MDLGraphFixture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include <QPointer>

#include "core/IUndoableCommand.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "support/EmitterSlotEdits.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;

namespace {

/// Constant 2 ("weight") is exposed or hidden; constant 1 ("tint",
/// exposed) is its sibling and constant 3 ("gain") was renamed by the
/// command before. Dropping the emitter erases node 2, closing its owner
/// erases the graph.
class MDLConstantExposureSlots : public MDLGraphTest,
                                 public ::testing::WithParamInterface<std::tuple<bool, std::size_t>>,
                                 public TestSupport::EmitterSurroundings
{
protected:
    MDLConstantExposureSlots()
    {
        world.addConstant(1, "tint", "color", "color(1)", true);
        world.addConstant(2, "weight", "float", "0", !exposing());
        world.addConstant(3, "gain", "float", "1");
        world.constant(3)->setParameterName("level");
        prior = world.services.executed.isEmpty() ? nullptr : world.services.executed.last();
    }

    bool exposing() const { return std::get<0>(GetParam()); }

    static void run(const std::function<void(Ptv::Data::ModificationContext&)>& change)
    {
        Ptv::MVXDataControl::GraphEdits::run(
            [&](Ptv::Data::ModificationContext& context) {
                change(context);
                return true;
            },
            "slot edit");
    }
    void eraseNode(std::uint32_t uid)
    {
        run([&](Ptv::Data::ModificationContext& context) {
            for (MDLGraphNode* node : world.graph->nodes.items()) {
                if (node->uid.value() == uid) {
                    world.graph->nodes.eraseObject(context, node);
                    return;
                }
            }
        });
    }

    void dropEmitter() override { eraseNode(2); }
    void closeOwner() override
    {
        run([&](Ptv::Data::ModificationContext& context) { world.package->content.eraseObject(context, world.graph); });
        world.graph = nullptr;
    }
    void removeSibling() override { eraseNode(1); }
    void addSibling() override { world.constant(3)->setExposed(true); }
    void undoPrevious() override
    {
        if (const auto undoable = prior.dynamicCast<Ptv::Core::IUndoableCommand>())
            undoable->undo();
    }
    void revokeSelf() override { QObject::disconnect(connection); }
    void emitAgain() override
    {
        MDLGraphNodeControllerConstant* constant = world.constant(2);
        constant->setExposed(!exposing());
        constant->setExposed(exposing());
    }
    void waitForOther() override { TestSupport::waitForAnotherThread({}); }

    Ptv::Core::ICommand::SPtr prior;
    QMetaObject::Connection connection;
};

TEST_P(MDLConstantExposureSlots, TheExposureSurvivesWhatItsSlotsDo)
{
    const TestSupport::EmitterSlotEdit& slotEdit = TestSupport::emitterListenerActions().at(std::get<1>(GetParam()));
    MDLGraphNodeControllerConstant* constant = world.constant(2);
    ASSERT_NE(constant, nullptr);
    bool acted = false;
    connection = QObject::connect(constant, &MDLGraphNodeControllerConstant::isExposedChanged, [&] {
        if (acted)
            return;
        acted = true;
        slotEdit.act(*this);
    });
    const QPointer<MDLGraphNodeControllerConstant> watched(constant);
    TestSupport::runStepUnderAction(slotEdit.throwsOut, true, [&] { constant->setExposed(exposing()); });
    EXPECT_TRUE(acted) << slotEdit.name;
    QObject::disconnect(connection);
    if (!world.graph)
        return;
    // Each constant left, as its data says.
    for (MDLGraphNode* node : world.graph->nodes.items()) {
        auto* data = node->implementation.childAs<MDLGraphNodeImplementationConstant>();
        MDLGraphNodeControllerConstant* controller = world.constant(node->uid.value());
        ASSERT_NE(controller, nullptr) << slotEdit.name;
        const bool exposed = data->isExposed.value();
        EXPECT_EQ(data->operands.itemAt(0)->metaData.acceptConnection.value(), exposed)
            << slotEdit.name << " node " << node->uid.value();
        std::size_t inputs = 0;
        for (const auto* input : world.graph->inputs.items())
            inputs += input->nodeUid.value() == node->uid.value() ? 1 : 0;
        EXPECT_EQ(inputs, exposed ? 1u : 0u) << slotEdit.name << " node " << node->uid.value();
        EXPECT_EQ(world.controller()->isExposedConstantName(controller->getParameterName()), exposed)
            << slotEdit.name << " node " << node->uid.value();
    }
    // A slot's exception ends the setter's edit, which is then not made:
    // the exposure is as the data says (above).
    if (watched && !slotEdit.throwsOut) {
        EXPECT_EQ(watched->isExposed(), exposing()) << slotEdit.name;
    }
}

std::string exposureSlotCaseName(const ::testing::TestParamInfo<std::tuple<bool, std::size_t>>& info)
{
    return std::string(std::get<0>(info.param) ? "Exposing" : "Hiding") +
           TestSupport::tableCaseName(TestSupport::emitterListenerActions().at(std::get<1>(info.param)).name);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(StepsAndSlots, MDLConstantExposureSlots,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Range(std::size_t(0), TestSupport::emitterListenerActions().size())),
                         exposureSlotCaseName);
