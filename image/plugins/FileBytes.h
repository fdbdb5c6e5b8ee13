#pragma once

#include <cstdint>

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace Ptv::Image::Plugins::DeclaredData {

/// The bytes of a file from the device's position, read through a window
/// (an in-memory buffer is read in place); the device is put back where it
/// was at the end. What the checks of declared data and of embedded
/// thumbnails read a file through.
class FileBytes
{
public:
    explicit FileBytes(QIODevice* device);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint64_t size() const { return m_size; }
    /// A number no other reader of the process was given: what is learnt
    /// of these bytes is kept under it.
    std::uint64_t serial() const { return m_serial; }

    /// The byte at the offset, -1 past the end (or when the device fails).
    int at(std::uint64_t offset);

    /// `count` bytes at the offset as an unsigned number, big-endian or
    /// little-endian; false past the end.
    bool number(std::uint64_t offset, int count, bool bigEndian, std::uint64_t& value);

private:
    QIODevice* m_device;
    qint64 m_start;
    std::uint64_t m_size;
    std::uint64_t m_serial;
    const QByteArray* m_whole = nullptr;
    QByteArray m_window;
    std::uint64_t m_windowAt = 0;
};

} // namespace Ptv::Image::Plugins::DeclaredData
