#pragma once

#include "core/IUndoableCommand.h"

namespace Ptv::Core {

/// Base of undoable commands: redo runs execute again and nothing merges.
class UndoableCommand : public IUndoableCommand
{
public:
    bool redo() override { return execute(); }
    bool mergeWith(const ICommand::SPtr&) override { return false; }
};

} // namespace Ptv::Core
