/*
 * Adapts an InputFile to QIODevice and checks the byte bound twice: against the size in `open`,
 * and again in `allowed` before each read, since the file may grow afterwards. Both read methods
 * read at `pos()`, which QIODevice moves by the count they return, so no second position is kept.
 * A table shared by the devices of the process, guarded by its own mutex, records which file was
 * first opened at each path until `forgetOpened` empties it.
 */
#include "core/FileReadDevice.h"

#include "core/FileDoorQt.h"
#include "core/InputFile.h"
#include "core/PathNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace Ptv::Core {

namespace {

// A read that failed, with the system's reason (errno as the read left it).
QString cannotRead(const QString& path)
{
    // Call this right after the failed read: another system call in between may replace errno.
    return QStringLiteral("'%1' cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The identity of the file first opened at each path (absolute), by any
// thread.
struct FirstOpened
{
    std::mutex mutex;
    QHash<QString, FileDoor::FileIdentity> identities;
};

FirstOpened& firstOpened()
{
    static FirstOpened opened;
    return opened;
}

// Cleaned as text only: "a/../b.txt" and "b.txt" share one key, while a link and its target have
// two. A relative path depends on the current folder at the time of the call.
QString absoluteKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool FileReadDevice::identityFirstOpened(const QString& path, FileDoor::FileIdentity& identity)
{
    FirstOpened& opened = firstOpened();
    const std::lock_guard<std::mutex> lock(opened.mutex);
    const auto found = opened.identities.constFind(absoluteKey(path));
    if (found == opened.identities.cend())
        return false;
    identity = found.value();
    return true;
}

void FileReadDevice::forgetOpened()
{
    FirstOpened& opened = firstOpened();
    const std::lock_guard<std::mutex> lock(opened.mutex);
    opened.identities.clear();
}

FileReadDevice::FileReadDevice(const QString& path, qint64 maxBytes, QObject* parent)
    : QIODevice(parent)
    , m_path(path)
    , m_maxBytes(std::max<qint64>(maxBytes, 0))
{
}

FileReadDevice::~FileReadDevice() = default;

bool FileReadDevice::open(OpenMode mode)
{
    // ReadWrite is refused too, as its write bit falls outside the mask.
    if (isOpen() || (mode & ~(QIODevice::ReadOnly | QIODevice::Text | QIODevice::Unbuffered)) != QIODevice::NotOpen
        || !(mode & QIODevice::ReadOnly)) {
        setErrorString(QStringLiteral("'%1' can only be opened once, for reading").arg(m_path));
        return false;
    }
    auto file = std::make_unique<InputFile>();
    std::string reason;
    if (!file->open(FileDoorQt::encodedPath(m_path), reason)) {
        setErrorString(Ptv::Core::PathNames::text(reason));
        return false;
    }
    // A file of exactly the bound passes. On refusal the local `file` closes it and `m_file` stays
    // null.
    if (file->size() > std::uint64_t(m_maxBytes)) {
        setErrorString(QStringLiteral("'%1' holds more than %2 bytes").arg(m_path).arg(m_maxBytes));
        return false;
    }
    // A failed identity look does not fail the opening; the path just gets no entry. A later
    // opening leaves the first entry alone.
    if (FileDoor::FileIdentity identity; FileDoor::identityOfOpened(file->descriptor(), identity)) {
        FirstOpened& opened = firstOpened();
        const std::lock_guard<std::mutex> lock(opened.mutex);
        const QString key = absoluteKey(m_path);
        if (!opened.identities.contains(key))
            opened.identities.insert(key, identity);
    }
    m_file = std::move(file);
    m_failed = false;
    // Every read goes to the file at the position: nothing is buffered that
    // a seek would have to account for.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void FileReadDevice::close()
{
    // The base goes first because it emits aboutToClose, whose slots may still use the file.
    QIODevice::close();
    m_file.reset();
}

qint64 FileReadDevice::size() const
{
    return m_file ? qint64(m_file->size()) : 0;
}

qint64 FileReadDevice::allowed(qint64 wanted)
{
    const qint64 at = pos();
    // With a bound of 100, a read of 64 at position 90 is cut to 10. At position 100 one byte is
    // probed: none there is a plain end of file, while a byte there means the file outgrew the
    // bound.
    if (at < m_maxBytes)
        return std::min(wanted, m_maxBytes - at);
    char probe = 0;
    if (m_file->readAt(std::uint64_t(at), &probe, 1) == 0)
        return 0;
    setErrorString(QStringLiteral("'%1' holds more than %2 bytes").arg(m_path).arg(m_maxBytes));
    m_failed = true;
    return -1;
}

qint64 FileReadDevice::readData(char* data, qint64 maxSize)
{
    if (!m_file)
        return -1;
    const qint64 wanted = allowed(maxSize);
    if (wanted <= 0)
        return wanted;
    const std::int64_t count = m_file->readAt(std::uint64_t(pos()), data, std::size_t(wanted));
    if (count < 0) {
        setErrorString(cannotRead(m_path));
        m_failed = true;
    }
    return count;
}

qint64 FileReadDevice::readLineData(char* data, qint64 maxSize)
{
    // A block at a time, up to its first line feed: the position moves by
    // what is answered.
    if (!m_file)
        return -1;
    const qint64 wanted = allowed(std::min<qint64>(maxSize, 1 << 16));
    if (wanted <= 0)
        return wanted;
    const std::int64_t count = m_file->readAt(std::uint64_t(pos()), data, std::size_t(wanted));
    if (count <= 0) {
        if (count < 0) {
            setErrorString(cannotRead(m_path));
            m_failed = true;
        }
        return count;
    }
    const void* feed = std::memchr(data, '\n', std::size_t(count));
    // For "ab\ncd" the feed is at index 2, so 3 is returned; "cd" was read too but is not counted,
    // and the next read fetches it again.
    return feed ? static_cast<const char*>(feed) - data + 1 : count;
}

qint64 FileReadDevice::writeData(const char*, qint64)
{
    setErrorString(QStringLiteral("'%1' is open for reading only").arg(m_path));
    return -1;
}

} // namespace Ptv::Core
