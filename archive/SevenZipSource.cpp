/*
 * Maps archive offsets to device positions: `bind` fixes the start and size, and `read` checks
 * each range against them before seeking.
 */
#include "archive/SevenZipSource.h"

#include <QIODevice>

namespace Ptv::Archive {

bool SevenZipSource::bind(QIODevice* device)
{
    // Cleared first, so a failed rebind makes later reads fail rather than use the earlier device.
    m_device = nullptr;
    m_size = 0;
    if (device == nullptr || !device->isOpen() || !device->isReadable() || device->isSequential())
        return false;
    const qint64 start = device->pos();
    const qint64 end = device->size();
    if (start < 0 || end < start)
        return false;
    m_device = device;
    m_start = start;
    m_size = static_cast<quint64>(end - start);
    return true;
}

bool SevenZipSource::read(quint64 offset, char* buffer, qint64 length)
{
    if (m_device == nullptr || length < 0 || !contains(offset, static_cast<quint64>(length)))
        return false;
    // Cannot overflow, as the range check keeps it within the bound end: start 100, offset 32
    // gives 132.
    const qint64 position = m_start + static_cast<qint64>(offset);
    if (m_device->pos() != position && !m_device->seek(position))
        return false;
    qint64 done = 0;
    while (done < length) {
        const qint64 got = m_device->read(buffer + done, length - done);
        if (got <= 0)
            return false; // a device error (-1) or an early end (0)
        done += got;
    }
    return true;
}

} // namespace Ptv::Archive
