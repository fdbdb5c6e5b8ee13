#include "app/edit/Specializator.h"

namespace ProgramCommand {

Specializator::Specializator(Services* services)
    : Instantiator(services, QStringLiteral("specialization"),
                   QStringLiteral("%1_specialized").arg(QStringLiteral("{inputName}")))
{
    setDescription(QStringLiteral("Alias to `edit --%1`.  Default output name is \"%2\".")
                       .arg(QStringLiteral("instantiate"), defaultOutputName()));
}

Specializator::~Specializator() = default;

} // namespace ProgramCommand
