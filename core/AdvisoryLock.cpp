#include "core/AdvisoryLock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Ptv::Core {

AdvisoryLock::AdvisoryLock(const QString& lockFilePath, const std::function<void()>& onWait)
    : m_path(lockFilePath)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(m_path);
    const auto fail = [this](const QString& reason) { m_error = reason; };
    bool told = false;
    while (true) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            fail(errno == ELOOP ? QStringLiteral("the lock file is a symbolic link")
                                : QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            fail(QStringLiteral("the lock file is not a regular file"));
            return;
        }
        int locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            if (onWait && !told)
                onWait();
            told = true;
            do
                locked = ::flock(descriptor, LOCK_EX);
            while (locked != 0 && errno == EINTR);
        }
        if (locked != 0) {
            const int error = errno;
            ::close(descriptor);
            fail(QString::fromLocal8Bit(std::strerror(error)));
            return;
        }
        // The holder before us removes the file it locked once it is done:
        // a lock on a file that no longer has the name locks nothing.
        struct stat named {};
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
    }
#else
    Q_UNUSED(onWait);
    m_error = QStringLiteral("advisory locks are not supported on this system");
#endif
}

AdvisoryLock::~AdvisoryLock()
{
#ifdef Q_OS_UNIX
    if (m_descriptor >= 0) {
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_descriptor);
    }
#endif
}

} // namespace Ptv::Core
