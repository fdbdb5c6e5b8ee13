#pragma once

#include "core/ICommand.h"

namespace Ptv::Core {

/// Marker command closing the innermost open command group; changes nothing.
class EndGroupCommand : public ICommand
{
public:
    bool execute() override { return true; }
    QString name() const override { return QStringLiteral("EndGroupCommand"); }
};

} // namespace Ptv::Core
