/*
 * Holds the finished version line from construction on and prints it when the option is set. The
 * answer counts as given only once standard output has taken it, which decides the exit code.
 */
#include "program/VersionOptionHandler.h"

#include "program/StdOutput.h"

namespace Ptv::Program {

QString versionText(int major, int minor, int patch, unsigned int build, const QString& commit)
{
    // One `arg` call fills all places in a single pass, so a "%1" inside `commit` would stay as it
    // is. The values 1, 2, 3, 4 and "ab" give "version 1.2.3 (build 4 commit 0xab)".
    return QStringLiteral("version %1.%2.%3 (build %4 commit 0x%5)")
        .arg(QString::number(major), QString::number(minor), QString::number(patch), QString::number(build),
             commit);
}

VersionOptionHandler::VersionOptionHandler(const QString& versionText)
    : m_versionText(versionText)
{
}

VersionOptionHandler::VersionOptionHandler(int major, int minor, int patch, unsigned int build,
                                           const QString& commit)
    : m_versionText(versionText(major, minor, patch, build, commit))
{
}

int VersionOptionHandler::handle(const QString&, const QString&, const QVariant& value, bool& consumed)
{
    if (value.toBool()) {
        printToStdout(m_versionText + QLatin1Char('\n'));
        // Set before the check, so a failed write consumes the run as well, with exit code 1.
        consumed = true;
        if (!checkStdout(QStringLiteral("the version text")))
            return 1;
    }
    return 0;
}

QList<TypedCommandLineOption> VersionOptionHandler::options()
{
    return {TypedCommandLineOption(QStringList{QStringLiteral("version"), QStringLiteral("V")},
                                   QStringLiteral("Display version of the program."))};
}

} // namespace Ptv::Program
