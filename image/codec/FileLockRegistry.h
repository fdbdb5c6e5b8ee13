#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QString>

namespace Ptv::Image::Codec {

/// Process-wide registry of one mutex per file name, serialising saves of
/// the same file. Names are compared exactly; entries are never removed.
class FileLockRegistry
{
public:
    using Handle = QSharedPointer<QMutexLocker<QMutex>>;

    static FileLockRegistry& instance();

    /// Locks the file's mutex (waiting while another thread holds it); the
    /// lock is released when the last copy of the handle goes.
    Handle lock(const QString& fileName);

private:
    FileLockRegistry() = default;

    QHash<QString, QSharedPointer<QMutex>> m_locks;
    QMutex m_guard;
};

} // namespace Ptv::Image::Codec
