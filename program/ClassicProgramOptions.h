#pragma once

#include "program/CommandOptionDependentOptionHandler.h"
#include "program/ProgramOptions.h"

#include <QList>
#include <QSharedPointer>

namespace Ptv::Program {

/// The program's option framework with the five standard global options:
/// help, HTML documentation, JSON description, version and verbosity. Its
/// construction pushes the default console log delegate.
class ClassicProgramOptions : public ProgramOptions
{
public:
    ClassicProgramOptions(const QString& programName, int major, int minor, int patch, unsigned int build,
                          const QString& commit);
    ~ClassicProgramOptions() override;

    void addCommand(const QSharedPointer<ProgramCommand>& command) override;
    void addDependentHandler(const QSharedPointer<CommandOptionDependentOptionHandler>& handler);

private:
    QList<QSharedPointer<CommandOptionDependentOptionHandler>> m_dependentHandlers;
};

} // namespace Ptv::Program
