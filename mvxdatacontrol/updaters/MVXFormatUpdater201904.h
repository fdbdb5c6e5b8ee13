#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201904: an MDL constant node holding an array and
/// fed by connections becomes an instance of the array constructor
/// "mdl::T[](...)"; connected items keep their connection on the
/// constructor's positional inputs, the others become constant nodes of
/// their own, docked at the array node.
class MVXFormatUpdater201904 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201904(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when at least one node was migrated.
    static bool migrateArrayConstants(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
