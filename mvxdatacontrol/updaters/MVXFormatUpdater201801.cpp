/*
 * Stands for a format step without content changes: update leaves the device and the report alone
 * and just signals completion.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201801.h"

#include "core/ProgressCB.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater201801::MVXFormatUpdater201801(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Zel::Core::MVXFormatUpdater201801", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201801", "New format version for VF 2018.1"),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201801", "New format version for VF 2018.1")},
                       Ptv::Core::Extensions::IUpdater::NoTrace)
{
}

bool MVXFormatUpdater201801::update(QIODevice*, const QSharedPointer<Ptv::Core::Msg>&,
                                    Ptv::Core::ProgressCB* progress) const
{
    // No DOM run takes place here to report progress, so the step sets it to complete itself; the
    // callback may be null.
    if (progress)
        progress->setProgress(1.0f);
    return true;
}

} // namespace Ptv::MVXDataControl
