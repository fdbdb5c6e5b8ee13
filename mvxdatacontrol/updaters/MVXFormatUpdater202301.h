#pragma once

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.202301: marks the format from which packages may
/// hold data of the engine v9; it changes no text.
class MVXFormatUpdater202301 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202301(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
