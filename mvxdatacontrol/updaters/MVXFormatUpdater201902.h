#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201902: a graph input says whether a link can feed
/// it; every image input (type "1" colour or "2" greyscale) gets
/// "isConnectable" = "1", the other inputs stay without it (false).
class MVXFormatUpdater201902 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201902(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an input was marked.
    static bool markConnectableInputs(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
