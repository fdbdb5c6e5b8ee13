#pragma once

#include <functional>

#include <QByteArray>

#include "core/DataVersion.h"

class QBuffer;
class QIODevice;

namespace Ptv::Data {
class BaseObject;
}

/// Small stateless tools of the version readers and the updaters.
namespace Ptv::MVXDataControl::UpdaterTools {

/// Walks over data object trees.
class Data
{
public:
    /// When the walk calls its callback on an object, relative to that
    /// object's children. Any other value walks without calling it.
    enum CallbackCallTime : int {
        BeforeChildren = 0,
        AfterChildren = 1,
    };

    using Callback = std::function<bool(Ptv::Data::BaseObject*)>;

    /// Visits the start object and all its descendants, children in their
    /// own order, calling the callback before or after each object's
    /// children. A false from the callback ends the whole walk at once.
    /// True when the whole walk ran.
    static bool recForAllChildren(Ptv::Data::BaseObject* object, const Callback& callback,
                                  CallbackCallTime callTime);
};

/// The device as a plain in-memory buffer (exactly a QBuffer, no subclass),
/// or null.
QBuffer* plainBuffer(QIODevice* device);

/// Replaces the whole content of the device and leaves it open in the mode
/// it had (closed when it was closed). True when at least one byte was
/// written.
bool replaceDeviceContent(QIODevice* device, const QByteArray& content);

/// Looks for the tag (plain ASCII, such as "<formatVersion") in the text of
/// the device, read from its current position in chunks of 150 bytes, and
/// parses the first double-quoted value after it as a four-number version.
/// True when a version was found and parsed (only then is it stored).
bool searchVersion(QIODevice* device, const char* tag, Ptv::Core::Extensions::DataVersion& version);

} // namespace Ptv::MVXDataControl::UpdaterTools
