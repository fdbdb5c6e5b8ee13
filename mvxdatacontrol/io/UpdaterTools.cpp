#include "mvxdatacontrol/io/UpdaterTools.h"

#include <cstring>
#include <typeinfo>

#include <QBuffer>
#include <QFileDevice>
#include <QByteArrayView>
#include <QIODevice>

#include "core/StringTools.h"
#include "data/BaseObject.h"
#include "data/BranchWalk.h"

namespace Ptv::MVXDataControl::UpdaterTools {

bool Data::recForAllChildren(Ptv::Data::BaseObject* object, const Callback& callback, CallbackCallTime callTime)
{
    using Ptv::Data::BranchWalk;
    if (!object)
        return true;
    if (callTime == BeforeChildren) {
        return BranchWalk::walk(object, [&callback](Ptv::Data::BaseObject* visited) {
            return callback(visited) ? BranchWalk::Step::Enter : BranchWalk::Step::Stop;
        });
    }
    if (callTime == AfterChildren)
        return BranchWalk::postOrder(object, [&callback](Ptv::Data::BaseObject* visited) { return callback(visited); });
    return true;
}

QBuffer* plainBuffer(QIODevice* device)
{
    // Exactly a QBuffer: a subclass may read or write in its own way.
    return device && typeid(*device) == typeid(QBuffer) ? static_cast<QBuffer*>(device) : nullptr;
}

bool replaceDeviceContent(QIODevice* device, const QByteArray& content)
{
    if (!device)
        return false;
    const QIODevice::OpenMode mode = device->openMode();
    const bool wasOpen = device->isOpen();
    if (wasOpen)
        device->close();
    bool written = false;
    if (QBuffer* buffer = plainBuffer(device)) {
        // An in-memory buffer takes the bytes themselves (shared, not
        // copied): a large package is not held twice while it is updated.
        buffer->setData(content);
        written = !content.isEmpty();
    } else if (device->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Every byte must go, the last buffered ones included: a short
        // write is a failure, not a shortened package.
        written = !content.isEmpty() && device->write(content) == content.size();
        if (auto* file = qobject_cast<QFileDevice*>(device))
            written = file->flush() && written;
        device->close();
    }
    if (wasOpen)
        device->open(mode);
    return written;
}

namespace {

/// Whether the position of the text lies in an XML comment, the text
/// starting inside one or not. A marker that begins before the position
/// counts as passed.
bool inCommentAt(QByteArrayView text, bool inComment, qsizetype position)
{
    qsizetype i = 0;
    while (i < position) {
        const qsizetype marker = text.indexOf(inComment ? QByteArrayView("-->") : QByteArrayView("<!--"), i);
        if (marker < 0 || marker >= position)
            return inComment;
        i = marker + (inComment ? 3 : 4);
        inComment = !inComment;
    }
    return inComment;
}

} // namespace

bool searchVersion(QIODevice* device, const char* tag, Ptv::Core::Extensions::DataVersion& version)
{
    constexpr qint64 chunkSize = 150;
    if (!device || device->atEnd())
        return false;
    const QByteArrayView tagView(tag);
    // The window is the previous chunk followed by the chunk just read, so a
    // tag and its value are found when they lie within two consecutive
    // reads. Its size never exceeds two chunks: the search stays linear in
    // the length of the device. A tag inside an XML comment is not the
    // file's: the comment state at the window's start is carried along.
    char window[2 * chunkSize];
    qint64 previous = 0;
    bool commentAtStart = false;
    for (;;) {
        const qint64 read = device->read(window + previous, chunkSize);
        if (read < 0)
            return false;
        const QByteArrayView text(window, previous + read);
        qsizetype at = text.indexOf(tagView);
        while (at >= 0 && inCommentAt(text, commentAtStart, at))
            at = text.indexOf(tagView, at + 1);
        if (at >= 0) {
            const qsizetype open = text.indexOf('"', at);
            const qsizetype close = open >= 0 ? text.indexOf('"', open + 1) : -1;
            if (close >= 0) {
                // Only digits and dots make a version: the number parser
                // would stop at a NUL byte and take "1\0x" for 1, while the
                // XML reader turns the same bytes into other characters.
                const QByteArrayView value = text.sliced(open + 1, close - open - 1);
                for (const char c : value) {
                    if (c != '.' && (c < '0' || c > '9'))
                        return false;
                }
                return Ptv::Core::StringTools::parseVersion4(version, QString::fromLatin1(value));
            }
        }
        commentAtStart = inCommentAt(text, commentAtStart, previous);
        std::memmove(window, window + previous, std::size_t(read));
        previous = read;
        if (read == 0 || device->atEnd())
            return false;
    }
}

} // namespace Ptv::MVXDataControl::UpdaterTools
