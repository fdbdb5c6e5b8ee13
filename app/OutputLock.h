#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

namespace Ptv::Core {
class AdvisoryLock;
}

namespace ProgramCommand {

/// The lock of a file that a run reads and saves over (an input saved in
/// place, an output merged into) or of a folder that a run writes into (an
/// export folder): held from before the file is read until it is saved, so
/// that runs on one file take their turns and none saves over what another
/// saved meanwhile. Keyed by the resolved path, so that every spelling of
/// one file (a link, "sub/..", an absolute path) takes the same lock. The
/// lock file lies beside the file (".<name>.lock", shortened where past
/// the limit of a name), and the file itself is locked too while it
/// exists, so that its hard links share the lock; the folder is made for
/// it when missing and removed again, when left empty, at release.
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
    /// Lets the process hold that many more locks at once (each keeps a
    /// file open) as far as the system allows.
    static void makeRoomFor(std::size_t count);

private:
    std::unique_ptr<Ptv::Core::AdvisoryLock> m_lock;
    QStringList m_createdFolders;
    QString m_error;
};

} // namespace ProgramCommand
