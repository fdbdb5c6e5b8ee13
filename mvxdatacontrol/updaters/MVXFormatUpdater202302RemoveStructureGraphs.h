#pragma once

#include <QSharedPointer>
#include <QStringList>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202302: model graphs are removed from packages,
/// with the feature version option that announced them, and the user is
/// told which graphs went.
class MVXFormatUpdater202302RemoveStructureGraphs : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202302RemoveStructureGraphs(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; fills the identifiers of the removed graphs (last
    /// first) and answers whether the document changed.
    static bool removeStructureGraphs(UpdaterDocument& document, QStringList& removed);
};

} // namespace Ptv::MVXDataControl
