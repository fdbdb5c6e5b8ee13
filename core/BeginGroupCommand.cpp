/*
 * Keeps the given group, which may be null, for commandGroup to hand out; execute touches nothing,
 * and name checks for null before asking the group.
 */
#include "core/BeginGroupCommand.h"

namespace Ptv::Core {

BeginGroupCommand::BeginGroupCommand(const QSharedPointer<ICommandGroup>& group)
    : group(group)
{
}

BeginGroupCommand::~BeginGroupCommand() = default;

bool BeginGroupCommand::execute()
{
    return true;
}

QString BeginGroupCommand::name() const
{
    QString text = QStringLiteral("BeginGroupCommand");
    if (group)
        text += QStringLiteral(" (") + group->name() + QLatin1Char(')');
    return text;
}

} // namespace Ptv::Core
