#include "app/OutputLock.h"

#include "app/KestruneLog.h"
#include "core/AdvisoryLock.h"
#include "mvxdatacontrol/io/ExportFolder.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace ProgramCommand {

QString OutputLock::lockFilePath(const QString& outputPath)
{
    // Resolved: two runs that name one file through different links take
    // the same lock.
    const QFileInfo output(Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath));
    return output.absolutePath() + QLatin1Char('/') + Ptv::Core::AdvisoryLock::lockFileNameOf(output.fileName());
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
        logKestruneInfo(QStringLiteral("Waiting for another run that saves %1...").arg(outputPath));
    }, outputPath);
    if (!m_lock->isLocked())
        m_error = m_lock->errorString();
}

OutputLock::~OutputLock()
{
    m_lock.reset();
    Ptv::MVXDataControl::ExportFolder::removeEmptyFolders(m_createdFolders);
}

void OutputLock::makeRoomFor(std::size_t count)
{
#ifdef Q_OS_UNIX
    // The descriptors a run needs besides its locks.
    constexpr rlim_t reserve = 256;
    struct rlimit limit {};
    if (count == 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(count) + reserve;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) ? wanted : limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#else
    Q_UNUSED(count);
#endif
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
