/*
 * Turns each operand rename into a cleared flag, so several renames cost one rebuild.
 */
#include "moduledatacontrol/OperandNameIndex.h"

namespace Zel::ModuleDataControl {

void OperandNameIndex::follow(const ModuleOperandBaseController& controller)
{
    connect(&controller, &ModuleOperandBaseController::signalNameChanged, this, [this] { invalidate(); });
}

} // namespace Zel::ModuleDataControl
