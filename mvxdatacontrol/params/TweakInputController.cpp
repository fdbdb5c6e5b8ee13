#include "mvxdatacontrol/params/TweakInputController.h"

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

TweakInputController::TweakInputController(const InputBox& input)
    : InputController(input)
{
    defaultValueChanged.connect([this] { valueChanged(getDefaultValue()); });
}

TweakInputController::~TweakInputController() = default;

void TweakInputController::setType(unsigned int type)
{
    const InputBox input = getInput();
    GraphEdits::run(
        [input, type](Ptv::Data::ModificationContext& context) {
            Ptv::MVXData::Content::ParamInput* data = input.get();
            if (!data)
                return false;
            data->type.setValue(context, type);
            return true;
        },
        QStringLiteral("Debug: set type of input"));
}

boost::any TweakInputController::getDefaultValue() const
{
    Ptv::MVXData::Content::ParamInput* data = getInput().get();
    return data ? DataController::getValueAsAny(*data) : boost::any();
}

bool TweakInputController::setDefaultValue(const boost::any& value)
{
    const InputBox input = getInput();
    return GraphEdits::run(
        [input, value](Ptv::Data::ModificationContext& context) {
            Ptv::MVXData::Content::ParamInput* data = input.get();
            return data && DataController::setConstantValue(context, *data, value);
        },
        QCoreApplication::translate("Ptv::MVXDataControl::TweakInputController", "Set Input Default Value"));
}

} // namespace Ptv::MVXDataControl
