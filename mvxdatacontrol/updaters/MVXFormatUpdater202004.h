#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202004: gradient nodes lose their separate alpha
/// arrays, the midpoints of their colour keys are reset and, where a
/// midpoint stood at 0.5, an interpolation mode parameter is added.
class MVXFormatUpdater202004 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202004(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a gradient node with arrays was met.
    static bool removeGradientAlphaArrays(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
