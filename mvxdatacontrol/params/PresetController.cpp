/*
 * Mirrors the input list of one preset as a vector of input controllers and turns changes to the
 * preset into undoable steps. The editing methods leave the mirror alone: they change the data
 * through GraphEdits, the list's listener receives the change message, and the sequence replays it
 * as insert, remove and move steps on the vector. Positions in the vector and in the data list
 * agree only after that replay. The preset itself is reached through a boxed pointer that is
 * tested for null at each use.
 */
#include "mvxdatacontrol/params/PresetController.h"

#include <QCoreApplication>
#include <QObject>
#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Preset.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/PresetInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Preset;
using Ptv::MVXData::Content::PresetInput;

namespace {

// The getters return references, so the text given for a missing preset needs static storage.
const std::string& emptyPresetText()
{
    static const std::string empty;
    return empty;
}

} // namespace

PresetController::PresetController(const PresetBox& preset)
    : m_preset(preset)
    , m_sequence(inputSteps())
{
    m_inputsListener.connect(this, &PresetController::syncPresetInputControllers);
    m_labelListener.connect([this](const Ptv::Data::DataMessage&) { presetChanged(); });
    m_userTagsListener.connect([this](const Ptv::Data::DataMessage&) { presetChanged(); });
    // With a null preset the controller is still usable: it listens to nothing, counts no inputs
    // and its text getters return the empty string.
    Preset* data = m_preset.get();
    if (!data)
        return;
    data->presetInputs.addListener(m_inputsListener);
    data->label.addListener(m_labelListener);
    data->userTags.addListener(m_userTagsListener);
    m_inputs.reserve(data->presetInputs.size());
    // Inputs already in the list get their controllers here; the insert step covers those that
    // come later.
    for (Ptv::Data::BaseObject* child : data->presetInputs)
        m_inputs.push_back(new PresetInputController(static_cast<PresetInput*>(child)));
}

// The vector owns its raw pointers, and the only other place that deletes one is the remove step.
PresetController::~PresetController()
{
    for (PresetInputController* input : m_inputs)
        delete input;
    m_inputs.clear();
}

Ptv::MVXData::Content::Preset* PresetController::getPreset() const
{
    return m_preset.get();
}

const std::string& PresetController::getLabel() const
{
    Preset* data = m_preset.get();
    return data ? data->label.value() : emptyPresetText();
}

const std::string& PresetController::getUserTags() const
{
    Preset* data = m_preset.get();
    return data ? data->userTags.value() : emptyPresetText();
}

PresetInputController* PresetController::getPresetInputController(std::uint32_t position) const
{
    return position < m_inputs.size() ? m_inputs[position] : nullptr;
}

PresetInputController* PresetController::getPresetInputControllerByUid(std::uint32_t uid) const
{
    // The last of that uid: searched from the end, where an input just
    // added stands.
    for (auto input = m_inputs.rbegin(); input != m_inputs.rend(); ++input) {
        // An input whose data is gone reports uid 0, so a search for 0 can also end at such an
        // entry.
        if ((*input)->getUid() == uid)
            return *input;
    }
    return nullptr;
}

PresetInputController* PresetController::addPresetInput(std::uint32_t uid, const std::string& identifier,
                                                         const boost::any& value, unsigned int type)
{
    // An identifier or a value the package cannot store is refused before
    // the input is made: stored, it would fail every later save.
    if (!isStorableText(identifier) || !isStorableValue(value))
        return nullptr;
    // The edit captures the box and copies of the arguments, and looks up the preset only when it
    // runs.
    const PresetBox preset = m_preset;
    const bool added = GraphEdits::run(
        [preset, uid, identifier, value, type](Ptv::Data::ModificationContext& context) {
            Preset* target = preset.get();
            return target && DataController::createPresetInput(context, *target, uid, identifier, value, type);
        },
        QCoreApplication::translate("Ptv::MVXDataControl::PresetController", "Add PresetInput"));
    // The new controller is not made here but by the insert step, so this lookup relies on the
    // list message having been replayed before the edit returns.
    return added ? getPresetInputControllerByUid(uid) : nullptr;
}

void PresetController::setLabel(const std::string& label)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(label))
        return;
    const PresetBox preset = m_preset;
    GraphEdits::run(
        [preset, label](Ptv::Data::ModificationContext& context) {
            Preset* target = preset.get();
            if (!target)
                return false;
            target->label.setValue(context, label);
            return true;
        },
        QObject::tr("Set preset label"));
}

void PresetController::setUsertags(const std::string& tags)
{
    if (!isStorableText(tags))
        return;
    const PresetBox preset = m_preset;
    GraphEdits::run(
        [preset, tags](Ptv::Data::ModificationContext& context) {
            Preset* target = preset.get();
            if (!target)
                return false;
            target->userTags.setValue(context, tags);
            return true;
        },
        QObject::tr("Set preset usertags"));
}

Ptv::Data::ChildChangeSequence::Steps PresetController::inputSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    // An index equal to the vector's size appends. The cast relies on the list holding PresetInput
    // objects only.
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        m_inputs.insert(m_inputs.begin() + std::ptrdiff_t(at),
                        new PresetInputController(static_cast<PresetInput*>(child)));
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_inputs.size())
            return;
        // A slot of the removal signal may destroy this controller, so its life is watched from
        // before the signal is sent.
        const Ptv::Core::LifeGuard alive(m_life);
        // The entry goes after the announcement, also when a slot of it
        // throws; it is gone with the controller otherwise.
        const auto drop = qScopeGuard([this, &alive, at] {
            // The destructor has then already deleted every entry, and m_inputs no longer exists
            // to be touched.
            if (!alive)
                return;
            // Taken out of the vector before it is deleted, so no position ever leads to a deleted
            // controller.
            PresetInputController* input = m_inputs[at];
            m_inputs.erase(m_inputs.begin() + std::ptrdiff_t(at));
            delete input;
        });
        // Sent while the entry is still in place, so a slot can fetch the controller by this
        // position.
        presetInputRemoved(at);
    };
    // The target is the final position, counted after the erase: with A B C D, moving 0 to 2
    // leaves B C D, then gives B C A D, and 0 is announced. A move to the last position inserts at
    // the end of the shortened vector.
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_inputs.size() || to >= m_inputs.size())
            return;
        PresetInputController* input = m_inputs[from];
        m_inputs.erase(m_inputs.begin() + std::ptrdiff_t(from));
        m_inputs.insert(m_inputs.begin() + std::ptrdiff_t(to), input);
        presetInputMoved(from);
    };
    return steps;
}

void PresetController::syncPresetInputControllers(const Ptv::Data::DataMessage& message)
{
    // A change that a slot makes meanwhile waits for the one announced.
    if (Preset* data = m_preset.get())
        m_sequence.replay(data->presetInputs, message.changes);
}

} // namespace Ptv::MVXDataControl
