#include "image/codec/FileLockRegistry.h"

namespace Ptv::Image::Codec {

FileLockRegistry& FileLockRegistry::instance()
{
    static FileLockRegistry registry;
    return registry;
}

FileLockRegistry::Handle FileLockRegistry::lock(const QString& fileName)
{
    QSharedPointer<QMutex> mutex;
    {
        QMutexLocker guard(&m_guard);
        mutex = m_locks.value(fileName);
        if (!mutex) {
            mutex = QSharedPointer<QMutex>::create();
            m_locks.insert(fileName, mutex);
        }
    }
    // The mutex lives in the registry until process exit, so the locker may
    // outlive this call.
    return Handle(new QMutexLocker<QMutex>(mutex.data()));
}

} // namespace Ptv::Image::Codec
