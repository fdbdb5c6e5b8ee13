#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202204: MDL material graphs declare their root node
/// as their output, graph instance nodes get an output bridging and graph
/// inputs take the name of the constant node that exposes them.
class MVXFormatUpdater202204MDLOutput : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202204MDLOutput(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when anything was added or set.
    static bool updateMdlGraphs(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
