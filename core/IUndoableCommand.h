#pragma once

#include "core/ICommand.h"

namespace Ptv::Core {

/// A command that can be undone, redone and merged with a following one.
class IUndoableCommand : public ICommand
{
public:
    ~IUndoableCommand() override = default;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    virtual bool canMergeWith(const ICommand::SPtr& other) = 0;
    virtual bool mergeWith(const ICommand::SPtr& other) = 0;
};

} // namespace Ptv::Core
