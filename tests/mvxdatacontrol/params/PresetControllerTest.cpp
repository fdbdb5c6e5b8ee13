// A preset controller under slots that edit the preset's input list while
// it announces a removal, during the undo of an insertion and its redo.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../graph/GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Preset;
using Ptv::MVXData::Content::PresetInput;

namespace {

/// The cases of slots that act on a removal, and the shared actions (made
/// on the removal too: the mirror announces no insertion).
std::vector<std::size_t> removalCases()
{
    std::vector<std::size_t> cases;
    for (std::size_t i = 0; i < TestSupport::mirrorListenerActions().size(); ++i) {
        if (TestSupport::mirrorListenerActions()[i].onRemoval || TestSupport::mirrorListenerActions()[i].shared)
            cases.push_back(i);
    }
    return cases;
}

class PresetControllerTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    void SetUp() override
    {
        load();
        preset = static_cast<Preset*>(graph->presets.at(0));
        edit([this](Ptv::Data::ModificationContext& context) {
            for (const char* identifier : {"a", "b"})
                preset->presetInputs.pushBack(context, make(identifier));
        });
    }

    static PresetInput* make(const std::string& identifier)
    {
        auto* input = new PresetInput;
        input->identifier.setValueNoHistory(identifier);
        return input;
    }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> identifiers;
        for (Ptv::Data::BaseObject* child : preset->presetInputs)
            identifiers.push_back(static_cast<PresetInput*>(child)->identifier.value());
        return identifiers;
    }

    static std::vector<std::string> mirrored(const PresetController& mirror)
    {
        std::vector<std::string> identifiers;
        for (std::uint32_t i = 0; i < mirror.getPresetInputCount(); ++i)
            identifiers.push_back(mirror.getPresetInputController(i)->getIdentifier());
        return identifiers;
    }

    /// The mirror follows the list, as one built from the list does.
    void expectInStep(const PresetController& mirror, const char* step) const
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(mirrored(mirror), listed());
        const PresetController rebuilt{PresetController::PresetBox(preset)};
        EXPECT_EQ(mirrored(mirror), mirrored(rebuilt));
    }

    Preset* preset = nullptr;
};

} // namespace

// Two inputs come in with one command; the undo takes both out in one
// change, and a slot of the first announcement of one of them edits the
// list.
TEST_P(PresetControllerTest, TheMirrorFollowsEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    PresetController mirror{PresetController::PresetBox(preset)};
    bool fired = false;
    int made = 0;
    mirror.presetInputRemoved.connect([&](unsigned long long at) {
        // The controller still stands at the place while it is announced.
        const std::string name = mirror.getPresetInputController(std::uint32_t(at))->getIdentifier();
        if (fired || name.empty() || name.front() != 'n')
            return;
        fired = true;
        // Announcing again: another input leaves from inside the removal.
        const auto again = [this] {
            edit([this](Ptv::Data::ModificationContext& context) {
                if (!preset->presetInputs.empty())
                    preset->presetInputs.eraseRange(context, 0, 1);
            });
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            edit([&](Ptv::Data::ModificationContext& context) {
                test.edit(preset->presetInputs, context, nullptr, [&made] { return make("x" + std::to_string(++made)); });
            });
        });
    });
    edit(
        [this](Ptv::Data::ModificationContext& context) {
            preset->presetInputs.insert(context, 1, make("n1"));
            preset->presetInputs.insert(context, 2, make("n2"));
        },
        QStringLiteral("Step"));
    if (test.shared) {
        // The slot acts on the undo's removal: a throwing slot's exception
        // reaches the caller of the undo, and the mirror stays in step.
        const QList<Ptv::Core::ICommand::SPtr> steps = services.commandsNamed(QStringLiteral("Step"));
        ASSERT_EQ(steps.size(), 1);
        const auto command = steps.front().dynamicCast<Ptv::Core::IUndoableCommand>();
        ASSERT_TRUE(command);
        TestSupport::runMirrorStep(test, [&] { command->undo(); });
        EXPECT_TRUE(fired);
        expectInStep(mirror, "after the undo");
        command->redo();
        expectInStep(mirror, "after the redo");
        return;
    }
    TestSupport::expectInStepThroughUndoAndRedo(services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [&](const char* step) { expectInStep(mirror, step); });
}

INSTANTIATE_TEST_SUITE_P(Slots, PresetControllerTest, testing::ValuesIn(removalCases()),
                         TestSupport::mirrorSlotEditName);
