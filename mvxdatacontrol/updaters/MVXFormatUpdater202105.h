#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202105: structure nodes of model graphs get their
/// output bridgings and the operands their types gained, the package
/// records the feature "structure", and the bridging elements get their
/// new names everywhere.
class MVXFormatUpdater202105 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202105(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a model graph was found or an element renamed.
    static bool updateStructureGraphs(UpdaterDocument& document);

    /// The uid of an output bridging: 64-bit FNV-1a of the UTF-8 identifier,
    /// high half XORed into the low half.
    static quint32 outputBridgingUid(const QString& identifier);
};

} // namespace Ptv::MVXDataControl
