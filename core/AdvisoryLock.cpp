#include "core/AdvisoryLock.h"

#include "core/FileLock.h"

#include <QFile>

#include <string>

namespace Ptv::Core {

QString AdvisoryLock::lockFilePathOf(const QString& filePath)
{
    std::string lockFile;
    std::string reason;
    if (!FileLock::lockFileOf(QFile::encodeName(filePath).toStdString(), lockFile, reason))
        return QString();
    return QFile::decodeName(QByteArray::fromStdString(lockFile));
}

QString AdvisoryLock::lockFileNameOf(const QString& fileName)
{
    return QFile::decodeName(QByteArray::fromStdString(FileLock::lockFileNameOf(QFile::encodeName(fileName).toStdString())));
}

AdvisoryLock::AdvisoryLock(const QString& lockFilePath, const std::function<void()>& onWait, const QString& guardedFile)
    : m_path(lockFilePath)
    , m_lock(std::make_unique<FileLock>(QFile::encodeName(lockFilePath).toStdString(), onWait,
                                        guardedFile.isEmpty() ? std::string() : QFile::encodeName(guardedFile).toStdString()))
{
    m_error = QString::fromLocal8Bit(m_lock->errorText());
}

AdvisoryLock::~AdvisoryLock() = default;

bool AdvisoryLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace Ptv::Core
