#pragma once

#include <QtGlobal>

class QXmlStreamReader;

namespace Ptv::Core {

class ProgressCB;

/// Reports the progress of one XML read to a callback: streams up to 1 MiB
/// at the start and at their end, larger ones about every twentieth of their
/// size.
class XmlReadProgress
{
public:
    /// Starts reporting for the reader; nothing is reported without a
    /// callback or without a device on the reader.
    XmlReadProgress(QXmlStreamReader& reader, ProgressCB* callback);

    /// Called as the reader advances.
    void update();

    qint64 total() const { return totalBytes; }
    qint64 step() const { return stepBytes; }

private:
    QXmlStreamReader& reader;
    ProgressCB* callback = nullptr;
    qint64 totalBytes = 0;
    qint64 stepBytes = 0;
    qint64 next = 0;
};

} // namespace Ptv::Core
