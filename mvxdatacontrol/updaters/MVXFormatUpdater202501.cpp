/*
 * Format step that leaves the device and the report untouched, sets the progress to 1 when a
 * progress object is given, and returns true, so it succeeds without reading any data.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202501.h"

#include "core/ProgressCB.h"

namespace Ptv::MVXDataControl {

// QT_TRANSLATE_NOOP returns its literal untranslated, so the context must be spelled the same here
// as in both macros for a later lookup to match.
MVXFormatUpdater202501::MVXFormatUpdater202501(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Ptv::MVXDataControl::MVXFormatUpdater202501", nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202501", "Update to version 15.0."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202501",
                                          "Bakers settings are updated when resaved.")},
                       0)
{
}

bool MVXFormatUpdater202501::update(QIODevice*, const QSharedPointer<Ptv::Core::Msg>&,
                                    Ptv::Core::ProgressCB* progress) const
{
    // A version step: the text stays as it is.
    if (progress)
        progress->setProgress(1.0f);
    return true;
}

} // namespace Ptv::MVXDataControl
