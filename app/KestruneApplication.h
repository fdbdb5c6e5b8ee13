#pragma once

#include "program/ClassicProgramOptions.h"

#include <QCoreApplication>
#include <QSharedPointer>
#include <QStringList>

class Services;

/// The program's application object: the Qt core application, the service
/// hub and the option framework with the subcommands. Its construction
/// fixes everything process-wide (names, version, plug-in path, image
/// codecs, services) before a subcommand runs.
class KestruneApplication
{
public:
    KestruneApplication(int& argc, char** argv);
    ~KestruneApplication();

    KestruneApplication(const KestruneApplication&) = delete;
    KestruneApplication& operator=(const KestruneApplication&) = delete;

    /// Sets the process-wide application version and the Qt application
    /// identity from the executable path.
    static void setApplicationInfo(const char* executablePath);

    /// Registers a command of class T built with the service hub.
    template <typename T>
    void addCommand()
    {
        m_options.addCommand(QSharedPointer<Ptv::Program::ProgramCommand>(new T(m_services)));
    }

    /// Runs the option framework on the process arguments: the exit code.
    int run();

    Services* services() const { return m_services; }
    Ptv::Program::ClassicProgramOptions& programOptions() { return m_options; }

private:
    QCoreApplication m_application;
    Services* m_services = nullptr;
    Ptv::Program::ClassicProgramOptions m_options;
    /// The process arguments, every byte of each kept (see run()).
    QStringList m_arguments;
};
