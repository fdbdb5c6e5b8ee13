#include "app/OutputLock.h"

#include "core/AdvisoryLock.h"
#include "mvxdatacontrol/io/ExportFolder.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramCommand {

QString OutputLock::lockFilePath(const QString& outputPath)
{
    // Resolved: two runs that name one file through different links take
    // the same lock.
    const QFileInfo output(Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath));
    return output.absolutePath() + QLatin1Char('/') + Ptv::Core::AdvisoryLock::lockFileNameOf(output.fileName());
}

namespace {

/// The descriptors a run needs besides its locks.
constexpr std::size_t otherDescriptors = 256;

} // namespace

bool OutputLock::makeFolderOf(const QString& lockFile)
{
    const QString folder = QFileInfo(lockFile).absolutePath();
    m_createdFolders = Ptv::MVXDataControl::ExportFolder::missingFolders(folder);
    if (QDir().mkpath(folder))
        return true;
    m_error = QStringLiteral("cannot create folder %1").arg(folder);
    Ptv::MVXDataControl::ExportFolder::removeEmptyFolders(m_createdFolders);
    m_createdFolders.clear();
    return false;
}

OutputLock::OutputLock(const QString& outputPath, const std::function<void()>& onWait)
{
    const QString path = lockFilePath(outputPath);
    if (!makeFolderOf(path))
        return;
    m_lock = std::make_unique<Ptv::Core::AdvisoryLock>(path, onWait, outputPath);
    if (!m_lock->isLocked())
        m_error = m_lock->errorString();
}

std::vector<std::unique_ptr<OutputLock>> OutputLock::takeTogether(const QStringList& outputPaths,
                                                                  const std::function<void(const QString&)>& onWait)
{
    std::vector<std::unique_ptr<OutputLock>> locks;
    QStringList lockFiles;
    QStringList guardedFiles;
    std::vector<std::size_t> taken;
    for (const QString& outputPath : outputPaths) {
        locks.push_back(std::unique_ptr<OutputLock>(new OutputLock));
        const QString path = lockFilePath(outputPath);
        if (!locks.back()->makeFolderOf(path))
            continue;
        lockFiles.append(path);
        guardedFiles.append(outputPath);
        taken.push_back(locks.size() - 1);
    }
    std::vector<std::unique_ptr<Ptv::Core::AdvisoryLock>> held = Ptv::Core::AdvisoryLock::takeTogether(
        lockFiles, guardedFiles,
        [&](qsizetype i) {
            if (onWait)
                onWait(guardedFiles[i]);
        },
        otherDescriptors);
    for (std::size_t i = 0; i < held.size(); ++i) {
        OutputLock& lock = *locks[taken[i]];
        lock.m_lock = std::move(held[i]);
        if (!lock.m_lock->isLocked())
            lock.m_error = lock.m_lock->errorString();
    }
    return locks;
}

OutputLock::~OutputLock()
{
    m_lock.reset();
    Ptv::MVXDataControl::ExportFolder::removeEmptyFolders(m_createdFolders);
}

bool OutputLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

QString OutputLock::errorString() const
{
    return m_error;
}

} // namespace ProgramCommand
