#pragma once

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.19817, the format version of Vessium Fablon 6: nothing in the text changes, only the versions
/// the file gets.
class MVXFormatUpdater19817vf6 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater19817vf6(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// Reports progress 1 and answers true without reading the device.
    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
