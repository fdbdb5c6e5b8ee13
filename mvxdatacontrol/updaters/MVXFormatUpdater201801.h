#pragma once

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.201801, the format version of VF 2018.1: nothing in the text changes, only the versions the
/// file gets. Silent.
class MVXFormatUpdater201801 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201801(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// Reports progress 1 and answers true without reading the device.
    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
