#pragma once

#include "core/ICommandGroup.h"

namespace Ptv::Core {

/// A command group recorded as one undo step, named after the user action.
class UndoableCommandGroup : public ICommandGroup
{
public:
    explicit UndoableCommandGroup(const QString& name)
        : groupName(name)
    {
    }
    QString name() const override { return groupName; }

private:
    QString groupName;
};

} // namespace Ptv::Core
