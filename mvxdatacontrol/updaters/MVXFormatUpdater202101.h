#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202101: the metadata element "tree" of packages,
/// graphs, graph inputs and graph outputs is named "metadata".
class MVXFormatUpdater202101 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202101(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when one of the four owners exists.
    static bool renameMetadataTrees(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
