#include "app/edit/Instantiator.h"

namespace ProgramCommand {

namespace {
const QString instantiateOptionName = QStringLiteral("instantiate");
}

Instantiator::Instantiator(Services* services)
    : Instantiator(services, instantiateOptionName, QString())
{
}

Instantiator::Instantiator(Services* services, const QString& name, const QString& defaultOutputName)
    : Editor(services, name, defaultOutputName)
{
    setDescription(QStringLiteral("Alias to `edit --%1`").arg(instantiateOptionName));
}

Instantiator::~Instantiator() = default;

int Instantiator::execute(const Ptv::Program::ParsedOptions& options)
{
    if (options.value(instantiateOptionName).toBool())
        return Editor::execute(options);
    // The caller's options stay as they are.
    Ptv::Program::ParsedOptions forced = options;
    forced.values.insert(instantiateOptionName, true);
    return Editor::execute(forced);
}

} // namespace ProgramCommand
