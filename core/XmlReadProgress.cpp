/*
 * Sizes a step from the device once, then reports the reader's offset as a fraction whenever it
 * reaches the next step.
 */
#include "core/XmlReadProgress.h"

#include <algorithm>

#include <QIODevice>
#include <QXmlStreamReader>

#include "core/ProgressCB.h"

namespace Ptv::Core {

XmlReadProgress::XmlReadProgress(QXmlStreamReader& reader, ProgressCB* callback)
    : reader(reader)
    , callback(callback)
{
    if (callback && reader.device()) {
        totalBytes = reader.device()->size();
        stepBytes = totalBytes <= 1048576 ? totalBytes : totalBytes / 20;
    }
}

void XmlReadProgress::update()
{
    if (stepBytes < 1)
        return;
    const qint64 offset = reader.characterOffset();
    if (offset < next)
        return;
    // A long jump gives one report: with 2097152 bytes the step is 104857, and offset 250000 moves
    // next from 104857 to 314571.
    while (next <= offset)
        next += stepBytes;
    if (callback)
        callback->setProgress(std::min(1.0f, float(offset) / float(totalBytes)));
}

} // namespace Ptv::Core
