#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201903: the bends of a drawn link used to be split
/// points stored on the connection; now each bend is a pass-through dot
/// node. In compositing, function, FX-map and MDL graphs alike, every
/// connection with split points gets one dot node per valid point, chained
/// from the connection's source to its node, and loses its split points.
class MVXFormatUpdater201903 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201903(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step: the four graph kinds in turn; true when a dot node
    /// was created.
    static bool replaceSplitPoints(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
