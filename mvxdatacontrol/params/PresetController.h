#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include <boost/signals2/trackable.hpp>

#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Preset;
}

namespace Ptv::MVXDataControl {

class PresetInputController;

/// Controller of one preset of a compositing graph: reads its label and
/// user tags, changes them and adds preset inputs as undoable edits, and
/// keeps one `PresetInputController` per preset input in list order,
/// whoever changes the list. A slot of an announcement may edit the list
/// again (its change follows the one announced) or destroy the controller:
/// the changes still to follow are then not brought in.
class PresetController : public boost::signals2::trackable
{
public:
    using PresetBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Preset>;

    explicit PresetController(const PresetBox& preset);
    ~PresetController();
    PresetController(const PresetController&) = delete;
    PresetController& operator=(const PresetController&) = delete;

    /// Null once the preset object is destroyed.
    Ptv::MVXData::Content::Preset* getPreset() const;
    const PresetBox& getPresetBox() const { return m_preset; }
    const std::string& getLabel() const;
    const std::string& getUserTags() const;
    std::uint32_t getPresetInputCount() const { return std::uint32_t(m_inputs.size()); }
    /// Null at or past the count.
    PresetInputController* getPresetInputController(std::uint32_t position) const;
    /// The last controller in list order whose input has the uid; null when
    /// none has.
    PresetInputController* getPresetInputControllerByUid(std::uint32_t uid) const;

    /// "Add PresetInput": appends an input (the value kept only when its
    /// type fits) and returns its controller.
    PresetInputController* addPresetInput(std::uint32_t uid, const std::string& identifier, const boost::any& value,
                                          unsigned int type);
    /// "Set preset label".
    void setLabel(const std::string& label);
    /// "Set preset usertags".
    void setUsertags(const std::string& tags);

    /// The position the moved input's controller held before the move.
    Ptv::Core::LazySignal<void(unsigned long long)> presetInputMoved;
    /// The controller at the position is about to be deleted.
    Ptv::Core::LazySignal<void(unsigned long long)> presetInputRemoved;
    /// The label or the user tags changed.
    Ptv::Core::LazySignal<void()> presetChanged;

private:
    void syncPresetInputControllers(const Ptv::Data::DataMessage& message);
    Ptv::Data::ChildChangeSequence::Steps inputSteps();

    Ptv::Data::ListenerBridge<5, 152> m_inputsListener;
    Ptv::Data::ListenerBridge<5, 2> m_labelListener;
    Ptv::Data::ListenerBridge<5, 2> m_userTagsListener;
    PresetBox m_preset;
    std::vector<PresetInputController*> m_inputs;
    Ptv::Data::ChildChangeSequence m_sequence;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
