// Entry of the kestrune program: builds the application, registers the
// subcommands in their fixed order and runs the one named on the command
// line; its result is the exit code.
#include "app/Exporter.h"
#include "app/Informer.h"
#include "app/KestruneApplication.h"
#include "app/Updater.h"
#include "app/edit/Editor.h"
#include "app/edit/GraphParametersEditor.h"
#include "app/edit/Instantiator.h"
#include "app/edit/Specializator.h"
#include "program/StdOutput.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Before anything opens a file that would take the free descriptor.
    Ptv::Program::guardClosedStdout();
    // A write past the file-size limit (ulimit -f) fails with its reason,
    // as on a full disk, instead of ending the run wherever it is.
    std::signal(SIGXFSZ, SIG_IGN);
    int result = 1;
    {
        KestruneApplication application(argc, argv);
        application.addCommand<ProgramCommand::Editor>();
        application.addCommand<ProgramCommand::Exporter>();
        application.addCommand<ProgramCommand::GraphParametersEditor>();
        application.addCommand<ProgramCommand::Informer>();
        application.addCommand<ProgramCommand::Instantiator>();
        application.addCommand<ProgramCommand::Specializator>();
        application.addCommand<ProgramCommand::Updater>();
        result = application.run();
    }
    return result;
}
