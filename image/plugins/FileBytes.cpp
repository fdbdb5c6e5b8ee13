/*
 * Serves bytes by offset from the device's starting position: number() assembles its value from
 * at(), which indexes a QBuffer's array directly or refills a 64 KiB window by seeking.
 */
#include "image/plugins/FileBytes.h"

#include <algorithm>
#include <atomic>

#include <QBuffer>
#include <QIODevice>

namespace Ptv::Image::Plugins::DeclaredData {

namespace {

// Incremented before use, so the first serial is 1.
std::atomic<std::uint64_t> lastSerial{0};

} // namespace

FileBytes::FileBytes(QIODevice* device)
    : m_device(device), m_start(device->pos()), m_size(std::uint64_t(std::max<qint64>(device->size() - m_start, 0))),
      m_serial(++lastSerial)
{
    if (auto* buffer = qobject_cast<QBuffer*>(device))
        m_whole = &buffer->data();
}

FileBytes::~FileBytes()
{
    // Reading in place never moves the device, so only windowed reads need the seek back.
    if (!m_whole)
        m_device->seek(m_start);
}

int FileBytes::at(std::uint64_t offset)
{
    if (offset >= m_size)
        return -1;
    if (m_whole) {
        const std::uint64_t index = std::uint64_t(m_start) + offset;
        // Checked again because m_size dates from construction and the buffer may have shrunk
        // since.
        return index < std::uint64_t(m_whole->size()) ? std::uint8_t(m_whole->at(qsizetype(index))) : -1;
    }
    // A refill starts at the requested offset, so stepping backwards out of the window reads anew.
    if (offset < m_windowAt || offset >= m_windowAt + std::uint64_t(m_window.size())) {
        m_windowAt = offset;
        m_window = m_device->seek(m_start + qint64(offset)) ? m_device->read(1 << 16) : QByteArray();
        if (m_window.isEmpty())
            return -1;
    }
    return std::uint8_t(m_window.at(qsizetype(offset - m_windowAt)));
}

bool FileBytes::number(std::uint64_t offset, int count, bool bigEndian, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int b = at(offset + std::uint64_t(i));
        if (b < 0)
            return false;
        // Bytes 01 02 give 258 big-endian, 513 little-endian; count must not exceed 8.
        value |= std::uint64_t(b) << (8 * (bigEndian ? count - 1 - i : i));
    }
    return true;
}

} // namespace Ptv::Image::Plugins::DeclaredData
