#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202202: MDL signatures follow MDL SDK 2021.1
/// (73 whole-value renames over every attribute of the package).
class MVXFormatUpdater202202IraySdk : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202202IraySdk(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an attribute was rewritten.
    static bool upgradeSignatures(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
