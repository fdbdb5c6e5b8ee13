#include "core/AdvisoryLock.h"

#include "core/FileLock.h"
#include "core/PathNames.h"

#include <QFile>

#include <string>
#include <utility>

namespace Ptv::Core {

QString AdvisoryLock::lockFilePathOf(const QString& filePath)
{
    std::string lockFile;
    std::string reason;
    if (!FileLock::lockFileOf(PathNames::bytes(filePath), lockFile, reason))
        return QString();
    return PathNames::text(lockFile);
}

QString AdvisoryLock::lockFileNameOf(const QString& fileName)
{
    return PathNames::text(FileLock::lockFileNameOf(PathNames::bytes(fileName)));
}

AdvisoryLock::AdvisoryLock(const QString& lockFilePath, const std::function<void()>& onWait, const QString& guardedFile)
    : m_path(lockFilePath)
    , m_lock(std::make_unique<FileLock>(PathNames::bytes(lockFilePath), onWait,
                                        guardedFile.isEmpty() ? std::string() : PathNames::bytes(guardedFile)))
{
    m_error = Ptv::Core::PathNames::text(m_lock->errorText());
}

AdvisoryLock::AdvisoryLock(const QString& lockFilePath, std::unique_ptr<FileLock> lock)
    : m_path(lockFilePath)
    , m_lock(std::move(lock))
{
    m_error = Ptv::Core::PathNames::text(m_lock->errorText());
}

std::vector<std::unique_ptr<AdvisoryLock>> AdvisoryLock::takeTogether(const QStringList& lockFilePaths,
                                                                      const QStringList& guardedFiles,
                                                                      const std::function<void(qsizetype)>& onWait,
                                                                      std::size_t reserve)
{
    std::vector<FileLock::Wanted> wanted;
    wanted.reserve(std::size_t(lockFilePaths.size()));
    for (qsizetype i = 0; i < lockFilePaths.size(); ++i) {
        const QString guarded = guardedFiles.value(i);
        wanted.push_back({PathNames::bytes(lockFilePaths[i]),
                          guarded.isEmpty() ? std::string() : PathNames::bytes(guarded)});
    }
    std::vector<std::unique_ptr<FileLock>> taken = FileLock::takeTogether(wanted, [&onWait](std::size_t i) {
        if (onWait)
            onWait(qsizetype(i));
    }, reserve);
    std::vector<std::unique_ptr<AdvisoryLock>> locks;
    locks.reserve(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i)
        locks.push_back(std::unique_ptr<AdvisoryLock>(new AdvisoryLock(lockFilePaths[qsizetype(i)], std::move(taken[i]))));
    return locks;
}

AdvisoryLock::~AdvisoryLock() = default;

bool AdvisoryLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

bool AdvisoryLock::failedToLook() const
{
    return m_lock && m_lock->failedToLook();
}

bool AdvisoryLock::noneMayTake() const
{
    return m_lock && m_lock->noneMayTake();
}

bool AdvisoryLock::heldFile(std::uint64_t& device, std::uint64_t& inode) const
{
    return m_lock && m_lock->heldFile(device, inode);
}

} // namespace Ptv::Core
