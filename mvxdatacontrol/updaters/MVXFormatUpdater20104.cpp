/*
 * Replaces a control character in the raw bytes of a device, without an XML parser, since the
 * character makes the text unparsable. update() first tries a shortcut for in-memory buffers, then
 * falls back to reading, replacing and rewriting the whole content. Both successful paths reopen
 * the device in the mode it had on entry.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20104.h"

#include <QBuffer>

#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20104::MVXFormatUpdater20104(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Ptv::MVXDataControl::MVXFormatUpdater20104", nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater20104", "Font Data XML compatibility"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater20104",
                                          "Replace forbidden character 'Unit Separator' (0x1F) by '|' for fontdata")},
                       Ptv::Core::Extensions::IUpdater::NoConfirmation)
{
}

bool MVXFormatUpdater20104::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>&,
                                   Ptv::Core::ProgressCB*) const
{
    constexpr char unitSeparator = '\x1f';
    if (!device)
        return false;
    const QIODevice::OpenMode mode = device->openMode();
    auto restore = [device, mode] {
        if (mode != QIODevice::NotOpen)
            device->open(mode);
    };

    // Text without the separator would be written back byte for byte: an
    // in-memory buffer keeps its bytes (and the document parsed from them).
    if (QBuffer* buffer = UpdaterTools::plainBuffer(device)) {
        // An empty buffer does not take the shortcut, so it fails below like other empty devices.
        if (!buffer->data().isEmpty() && !buffer->data().contains(unitSeparator)) {
            if (device->isOpen())
                device->close();
            restore();
            return true;
        }
    }

    // The device may be open in a mode without writing, and it has to be closed before it can be
    // opened in another.
    if (device->isOpen())
        device->close();
    if (!device->open(QIODevice::ReadWrite)) {
        // Nothing was replaced: the text still cannot be parsed.
        restore();
        return false;
    }
    QByteArray bytes = device->readAll();
    // One byte replaces one byte, so the length stays the same and the write covers the old
    // content exactly, with no truncation needed.
    bytes.replace(unitSeparator, '|');
    const bool written = device->seek(0) && device->write(bytes) > 0;
    device->close();
    if (!written)
        return false;
    restore();
    return true;
}

} // namespace Ptv::MVXDataControl
