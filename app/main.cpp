// Entry of the kestrune program (provisional: no subcommand is registered
// yet, so every run goes through the global options).
#include "program/ClassicProgramOptions.h"

#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString programName = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "kestrune")).baseName();
    Ptv::Program::ClassicProgramOptions options(programName, 15, 0, 3, 2112, QStringLiteral("ce35c36e"));
    return options.run(QCoreApplication::arguments());
}
