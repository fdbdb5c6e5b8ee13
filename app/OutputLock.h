#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Ptv::Core {
class AdvisoryLock;
}

namespace ProgramCommand {

/// The lock of an output file that a run reads, changes and saves again
/// (`--output-merge`): held from before the file is read until it is
/// saved, so that runs merging into the same file take their turns and
/// none saves over what another saved meanwhile. The lock file lies beside
/// the file, links resolved (".<name>.lock"); the output's folder is made
/// for it when missing and removed again, when left empty, at release.
class OutputLock
{
public:
    /// Waits for the lock of the output file and takes it; `isLocked`
    /// tells whether that worked.
    explicit OutputLock(const QString& outputPath);
    ~OutputLock();

    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    bool isLocked() const;
    /// Why the lock could not be taken.
    QString errorString() const;

    /// The lock file of an output file.
    static QString lockFilePath(const QString& outputPath);

private:
    std::unique_ptr<Ptv::Core::AdvisoryLock> m_lock;
    QStringList m_createdFolders;
    QString m_error;
};

} // namespace ProgramCommand
