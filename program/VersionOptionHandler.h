#pragma once

#include "program/OptionHandler.h"

#include <QString>

namespace Ptv::Program {

/// "version %1.%2.%3 (build %4 commit 0x%5)".
QString versionText(int major, int minor, int patch, unsigned int build, const QString& commit);

/// Answers `--version` (`-V`) by printing the version line on standard
/// output; consumes the run.
class VersionOptionHandler : public OptionHandler
{
public:
    explicit VersionOptionHandler(const QString& versionText);
    VersionOptionHandler(int major, int minor, int patch, unsigned int build, const QString& commit);

    int handle(const QString& commandName, const QString& optionName, const QVariant& value,
               bool& consumed) override;
    QList<TypedCommandLineOption> options() override;

    const QString& text() const { return m_versionText; }

private:
    QString m_versionText;
};

} // namespace Ptv::Program
