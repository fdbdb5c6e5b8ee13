#include "app/OutputLock.h"

#include "app/KestruneLog.h"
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
    return output.absolutePath() + QStringLiteral("/.") + output.fileName() + QStringLiteral(".lock");
}

OutputLock::OutputLock(const QString& outputPath)
{
    const QString path = lockFilePath(outputPath);
    const QString folder = QFileInfo(path).absolutePath();
    m_createdFolders = Ptv::MVXDataControl::ExportFolder::missingFolders(folder);
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create folder %1").arg(folder);
        Ptv::MVXDataControl::ExportFolder::removeEmptyFolders(m_createdFolders);
        m_createdFolders.clear();
        return;
    }
    m_lock = std::make_unique<Ptv::Core::AdvisoryLock>(path, [&outputPath] {
        logKestruneInfo(QStringLiteral("Waiting for another run that merges into %1...").arg(outputPath));
    });
    if (!m_lock->isLocked())
        m_error = m_lock->errorString();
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
