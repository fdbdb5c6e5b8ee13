#pragma once

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.202501, the current format (version 15.0): it
/// changes no text; baker settings are brought up to date when a package
/// is saved again.
class MVXFormatUpdater202501 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202501(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
