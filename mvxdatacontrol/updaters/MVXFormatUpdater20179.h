#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20179: every graph gets an explicit "pixelratio"
/// parameter, absolute, with the stretch ratio (0).
class MVXFormatUpdater20179 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater20179(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a graph got the parameter.
    static bool addPixelRatioParameter(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
};

} // namespace Ptv::MVXDataControl
