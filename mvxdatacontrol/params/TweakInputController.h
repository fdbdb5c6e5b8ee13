#pragma once

#include <boost/any.hpp>
#include <boost/signals2/trackable.hpp>

#include "mvxdatacontrol/params/InputController.h"

namespace Ptv::MVXDataControl {

/// Controller of a value input of a graph (a parameter exposed by the
/// graph): its default value and value-changed signal.
class TweakInputController : public InputController, public boost::signals2::trackable
{
public:
    explicit TweakInputController(const InputBox& input);
    ~TweakInputController() override;

    void setType(unsigned int type) override;
    boost::any getDefaultValue() const;
    /// Stores the default value as an undoable edit; false when the value
    /// does not fit the input's type.
    bool setDefaultValue(const boost::any& value);

    boost::signals2::signal<void(const boost::any&)> valueChanged;
};

} // namespace Ptv::MVXDataControl
