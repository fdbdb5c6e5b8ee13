#pragma once

#include "core/ICommandGroup.h"

namespace Ptv::Core {

/// A command group that is not recorded for undo; it has no name.
class NotUndoableCommandGroup : public ICommandGroup
{
public:
    QString name() const override { return QString(); }
};

} // namespace Ptv::Core
