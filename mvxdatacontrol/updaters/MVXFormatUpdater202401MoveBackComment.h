#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202401: comments without the newer frame setting
/// move by (2, 20) to keep their place on screen.
class MVXFormatUpdater202401MoveBackComment : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202401MoveBackComment(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a comment moved.
    static bool moveComments(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
