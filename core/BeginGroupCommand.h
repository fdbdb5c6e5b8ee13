#pragma once

#include "core/ICommand.h"
#include "core/ICommandGroup.h"

#include <QSharedPointer>

namespace Ptv::Core {

/// Marker command opening a command group in the stream of commands the
/// command manager runs; it carries the group and changes nothing.
class BeginGroupCommand : public ICommand
{
public:
    explicit BeginGroupCommand(const QSharedPointer<ICommandGroup>& group);
    ~BeginGroupCommand() override;

    /// Always succeeds.
    bool execute() override;
    /// "BeginGroupCommand", followed by " (group name)" when it carries a
    /// group.
    QString name() const override;

    const QSharedPointer<ICommandGroup>& commandGroup() const { return group; }

private:
    QSharedPointer<ICommandGroup> group;
};

} // namespace Ptv::Core
