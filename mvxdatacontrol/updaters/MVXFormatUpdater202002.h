#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202002: colour and greyscale image inputs of graphs
/// get a default value.
class MVXFormatUpdater202002 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202002(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a default value was added.
    static bool addImageInputDefaults(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
