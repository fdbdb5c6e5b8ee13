/*
 * Puts a QIODevice front on an OutputFile, which is held from a successful `open` until `commit`
 * or `cancelWriting` drops it. Writes pass through unbuffered at the device's position. The
 * choices made beforehand are handed over in `open`, so setting them later does not affect a save
 * under way, whereas permissions need the file open. The file's failures become the device's error
 * string.
 */
#include "core/FileSaveDevice.h"

#include "core/FileDoorQt.h"
#include "core/OutputFile.h"
#include "core/PathNames.h"

#include <string>

namespace Ptv::Core {

FileSaveDevice::FileSaveDevice(const QString& path, QObject* parent)
    : QIODevice(parent)
    , m_path(path)
{
}

// Defined here, where OutputFile is complete, as the unique_ptr needs to delete it.
FileSaveDevice::~FileSaveDevice() = default;

bool FileSaveDevice::open(OpenMode mode)
{
    const OpenMode accepted = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered;
    // Append and ReadWrite each carry a bit outside the accepted set and are refused.
    if (isOpen() || (mode & ~accepted) != QIODevice::NotOpen || !(mode & QIODevice::WriteOnly)) {
        setErrorString(QStringLiteral("'%1' can only be opened once, for writing").arg(m_path));
        return false;
    }
    auto file = std::make_unique<OutputFile>();
    file->setBeforePlacing(m_beforePlacing);
    std::string reason;
    if (!file->open(FileDoorQt::encodedPath(m_path), reason, m_existing)) {
        setErrorString(Ptv::Core::PathNames::text(reason));
        return false;
    }
    m_file = std::move(file);
    setErrorString(QString());
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool FileSaveDevice::setPermissions(unsigned mode)
{
    if (m_file && m_file->setPermissions(mode))
        return true;
    setErrorString(m_file ? Ptv::Core::PathNames::text(m_file->failure()) : QStringLiteral("'%1' is not open").arg(m_path));
    return false;
}

bool FileSaveDevice::commit()
{
    if (!m_file) {
        setErrorString(QStringLiteral("'%1' is not open").arg(m_path));
        return false;
    }
    std::string reason;
    // Saved with something left beside it: the door's reporter tells it.
    const bool committed = m_file->commit(reason);
    m_file.reset();
    QIODevice::close();
    // Set after the close, because QIODevice::close resets the error string.
    if (!committed)
        setErrorString(Ptv::Core::PathNames::text(reason));
    return committed;
}

void FileSaveDevice::cancelWriting()
{
    m_file.reset();
    if (isOpen())
        QIODevice::close();
}

void FileSaveDevice::close()
{
    cancelWriting();
}

qint64 FileSaveDevice::size() const
{
    return m_file ? qint64(m_file->size()) : 0;
}

bool FileSaveDevice::seek(qint64 position)
{
    if (!m_file || position < 0 || !QIODevice::seek(position))
        return false;
    // The device's position has already moved by now; if the file refuses, the two differ until
    // the next write tries to line them up again.
    if (m_file->seek(std::uint64_t(position)))
        return true;
    setErrorString(Ptv::Core::PathNames::text(m_file->failure()));
    return false;
}

qint64 FileSaveDevice::readData(char*, qint64)
{
    setErrorString(QStringLiteral("'%1' is open for writing only").arg(m_path));
    return -1;
}

qint64 FileSaveDevice::writeData(const char* data, qint64 size)
{
    if (!m_file)
        return -1;
    // The file's own position follows the device's (a seek moved both).
    if (m_file->position() != std::uint64_t(pos()) && !m_file->seek(std::uint64_t(pos()))) {
        setErrorString(Ptv::Core::PathNames::text(m_file->failure()));
        return -1;
    }
    // A write counts in full or fails: no partial count is returned.
    if (!m_file->write(data, std::size_t(size))) {
        setErrorString(Ptv::Core::PathNames::text(m_file->failure()));
        return -1;
    }
    return size;
}

} // namespace Ptv::Core
