#pragma once

#include <QString>

/// Bracketing of command groups: the begin and end marker commands run
/// through the command manager of the component table.
namespace Ptv::Core {

/// Opens an undoable command group named after the user action.
void beginUndoableCommandGroup(const QString& name = QString());
/// Opens a command group that is not recorded for undo.
void beginNotUndoableCommandGroup();
/// Closes the innermost open command group.
void endCommandGroup();

} // namespace Ptv::Core
