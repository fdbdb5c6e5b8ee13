#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202005: the component functions of MDL vector
/// types lose their constructor part (MDL SDK 2020.0.0, second part).
class MVXFormatUpdater202005MDLSDK20200000 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202005MDLSDK20200000(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a signature was rewritten.
    static bool renameVectorComponentFunctions(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
