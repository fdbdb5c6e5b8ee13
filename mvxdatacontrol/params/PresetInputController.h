#pragma once

#include <cstdint>
#include <string>

#include <boost/any.hpp>

#include "data/Color.h"
#include "data/DataPointerBox.h"
#include "data/Vec.h"

namespace Ptv::MVXData::Content {
class PresetInput;
}

namespace Ptv::MVXDataControl {

/// Controller of one input of a preset (the value a preset gives one graph
/// input): reads its identifier, uid, type and value and changes them as
/// undoable edits. It announces nothing; the preset controller follows the
/// list of inputs.
class PresetInputController
{
public:
    using PresetInputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::PresetInput>;

    explicit PresetInputController(const PresetInputBox& input);
    ~PresetInputController();
    PresetInputController(const PresetInputController&) = delete;
    PresetInputController& operator=(const PresetInputController&) = delete;

    const PresetInputBox& getPresetInput() const { return m_input; }
    const std::string& getIdentifier() const;
    std::uint32_t getUid() const;
    unsigned int getType() const;
    /// The value by the class of the stored constant: bool, unsigned int,
    /// `Vec<int, 1..4>`, `Vec<float, 1..4>` (a colour with its spot colour
    /// for three or four floats when the input has a spot colour book),
    /// float, text; empty when there is none.
    boost::any getValue() const;

    /// "Set presetinput identifier".
    void setIdentifier(const std::string& identifier);
    /// "Set presetinput uid".
    void setUid(std::uint32_t uid);
    /// "Set presetinput type"; the value stays.
    void setType(unsigned int type);
    /// "Set presetinput value", by the held type: colours of three or four
    /// floats (with their spot colour), bool, unsigned int (stored as one
    /// integer), int (one integer), float (one float), int and float
    /// vectors, text. False, and nothing changed, for an empty value or any
    /// other type. A plain value clears a stored spot colour.
    bool setValue(const boost::any& value);

private:
    template <typename T>
    void doSetValue(const T& value, std::uint32_t spotColorBookId, const std::string& spotColorId);

    PresetInputBox m_input;
};

} // namespace Ptv::MVXDataControl
