#include "image/plugins/FreeimageIO.h"

#include <cstring>

#include <QBuffer>
#include <QIODevice>

namespace Ptv::Image::Plugins {

namespace {

// What the reads of the calling thread met since the last reset.
thread_local bool shortRead = false;
thread_local bool emptyRead = false;

// Moves the `wanted` bytes in as many calls of `step` (given the offset and
// the count still to move, answering the count it moved) as it takes;
// answers the bytes moved before the first call that moved none.
template <typename Step>
qint64 transferAll(qint64 wanted, Step step)
{
    qint64 done = 0;
    while (done < wanted) {
        const qint64 moved = step(done, wanted - done);
        if (moved <= 0)
            break;
        done += moved;
    }
    return done;
}

unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* device = static_cast<QIODevice*>(handle);
    const qint64 wanted = qint64(size) * count;
    if (!device || size == 0 || wanted == 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    const qint64 done =
        transferAll(wanted, [&](qint64 offset, qint64 length) { return device->read(bytes + offset, length); });
    // Bytes past the end read as zeros: some decoders ignore the count of a
    // short read and would otherwise go on parsing stale buffer contents (or
    // loop on a stale length byte). A request larger than the whole file is
    // not one a sound file can answer: some plug-ins ask for more than their
    // buffer holds (a count taken from a damaged header) and rely on the
    // read coming up short, so nothing is written past the bytes that
    // arrived then.
    if (done < wanted) {
        shortRead = true;
        emptyRead = emptyRead || done <= 0;
        if (wanted <= device->size())
            std::memset(bytes + done, 0, std::size_t(wanted - done));
    }
    return unsigned(done / size);
}

unsigned DLL_CALLCONV writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* device = static_cast<QIODevice*>(handle);
    const qint64 wanted = qint64(size) * count;
    if (!device || size == 0 || wanted == 0)
        return 0;
    const auto* bytes = static_cast<const char*>(buffer);
    const qint64 done =
        transferAll(wanted, [&](qint64 offset, qint64 length) { return device->write(bytes + offset, length); });
    return unsigned(done / size);
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    auto* device = static_cast<QIODevice*>(handle);
    if (!device)
        return 1;
    qint64 target = 0;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = device->pos() + offset;
        break;
    case SEEK_END:
        target = device->size() + offset;
        break;
    default:
        return 1;
    }
    if (target < 0)
        return 1;
    // A buffer read from refuses a position past its end (with a warning
    // each time, which a decoder seeking pixel by pixel turns into millions).
    // It goes to its end instead, as a file would, so what is read next is
    // the end of the file: a decoder that ignores the failed seek must not
    // go on reading the bytes it meant to skip (a GIF sub-block running past
    // the end would otherwise lead it to an image descriptor inside it).
    if (!device->isWritable() && qobject_cast<QBuffer*>(device) && target > device->size()) {
        device->seek(device->size());
        return 1;
    }
    return device->seek(target) ? 0 : 1;
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    auto* device = static_cast<QIODevice*>(handle);
    return device ? long(device->pos()) : -1;
}

} // namespace

void resetShortRead()
{
    shortRead = false;
    emptyRead = false;
}

bool hadShortRead()
{
    return shortRead;
}

bool hadEmptyRead()
{
    return emptyRead;
}

FreeImageIO makeFreeImageIO()
{
    FreeImageIO io;
    io.read_proc = readProc;
    io.write_proc = writeProc;
    io.seek_proc = seekProc;
    io.tell_proc = tellProc;
    return io;
}

} // namespace Ptv::Image::Plugins
