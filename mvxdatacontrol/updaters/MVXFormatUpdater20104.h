#pragma once

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.20104: font data used to separate its fields with
/// the control character Unit Separator (byte 0x1F), which XML does not
/// allow, so such a file cannot even be parsed. Working on the raw bytes, it
/// replaces every byte 0x1F by "|". Never offered for confirmation.
class MVXFormatUpdater20104 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater20104(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// Reports nothing. False when the device is null, cannot be opened
    /// for reading and writing, is empty or cannot be written.
    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
