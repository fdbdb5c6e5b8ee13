/*
 * Carries a format step that needs no conversion: update() reports full progress and succeeds
 * without reading or writing the device.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202301.h"

#include "core/ProgressCB.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater202301::MVXFormatUpdater202301(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Ptv::MVXDataControl::MVXFormatUpdater202301", nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202301", "Support new engine v9 data."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202301",
                                          "Increase the format number to prevent packages from being opened with older versions, as they can contain new data relative to the engine v9.")},
                       0)
{
}

// Device and report stay unnamed because neither is used; no document is parsed and no message is
// added. The progress callback may be null, hence the test before the call.
bool MVXFormatUpdater202301::update(QIODevice*, const QSharedPointer<Ptv::Core::Msg>&,
                                    Ptv::Core::ProgressCB* progress) const
{
    // A version step: the text stays as it is.
    if (progress)
        progress->setProgress(1.0f);
    // There is no failure path, so this step cannot stop an upgrade.
    return true;
}

} // namespace Ptv::MVXDataControl
