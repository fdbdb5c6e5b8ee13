#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202103: every input node carries the six common
/// parameters, each marked relative to the parent graph.
class MVXFormatUpdater202103 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202103(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a parameter or a "relativeTo" was added.
    static bool updateInputNodes(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
