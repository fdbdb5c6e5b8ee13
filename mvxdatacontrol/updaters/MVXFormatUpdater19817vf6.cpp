/*
 * Stands for a format version that needs no text conversion: the constructor supplies the version
 * and display texts, and update() leaves both device and report untouched.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater19817vf6.h"

#include "core/ProgressCB.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater19817vf6::MVXFormatUpdater19817vf6(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Zel::Core::MVXFormatUpdater19817vf6", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater19817vf6", "Update for Vessium Fablon 6"),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater19817vf6",
                                          "Update mvx format to support new features from Vessium Fablon 6")},
                       0)
{
}

bool MVXFormatUpdater19817vf6::update(QIODevice*, const QSharedPointer<Ptv::Core::Msg>&,
                                      Ptv::Core::ProgressCB* progress) const
{
    // The progress object is optional. Since there is no work, it goes straight to the end value.
    if (progress)
        progress->setProgress(1.0f);
    return true;
}

} // namespace Ptv::MVXDataControl
