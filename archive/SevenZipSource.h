#pragma once

#include <QtGlobal>

class QIODevice;

namespace Ptv::Archive {

/// The bytes of a 7z archive on a seekable device, addressed by offsets
/// counted from where the archive starts on the device. Every read checks
/// the device's answer: a failed or short read is a failure, never a count.
class SevenZipSource
{
public:
    /// Binds to the device; the archive starts at the device's current
    /// position and ends with the device. False for a sequential device or
    /// one without data at that position.
    bool bind(QIODevice* device);

    /// Bytes of the archive.
    quint64 size() const { return m_size; }

    /// Whether `length` bytes at `offset` lie inside the archive (no
    /// overflow).
    bool contains(quint64 offset, quint64 length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }

    /// Reads exactly `length` bytes at `offset`; false when the range is
    /// outside the archive or the device fails or ends before.
    bool read(quint64 offset, char* buffer, qint64 length);

private:
    QIODevice* m_device = nullptr;
    qint64 m_start = 0;
    quint64 m_size = 0;
};

} // namespace Ptv::Archive
