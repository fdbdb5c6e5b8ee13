/*
 * Builds the usages controller of an entry input on demand and changes the input's type as a named
 * graph edit.
 */
#include "mvxdatacontrol/params/EntryInputController.h"

#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/UsagesController.h"

namespace Ptv::MVXDataControl {

EntryInputController::EntryInputController(const InputBox& input)
    : InputController(input)
{
}

EntryInputController::~EntryInputController() = default;

UsagesController* EntryInputController::getUsagesController() const
{
    // The result is kept only when the input exists, so a request that found none is tried again
    // next time.
    if (!m_usages) {
        if (Ptv::MVXData::Content::ParamInput* data = getInput().get())
            m_usages = std::make_unique<UsagesController>(
                Ptv::Data::DataPointerBox<UsagesController::UsageList>(&data->usages));
    }
    return m_usages.get();
}

void EntryInputController::setType(unsigned int type)
{
    const InputBox input = getInput();
    GraphEdits::run(
        [input, type](Ptv::Data::ModificationContext& context) {
            // The lambda holds its own copy of the box and looks the input up when the edit runs;
            // false reports that nothing was changed.
            Ptv::MVXData::Content::ParamInput* data = input.get();
            if (!data)
                return false;
            data->type.setValue(context, type);
            return true;
        },
        QStringLiteral("Debug: set type of entry"));
}

} // namespace Ptv::MVXDataControl
