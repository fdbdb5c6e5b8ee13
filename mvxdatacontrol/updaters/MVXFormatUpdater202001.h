#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202001: packages holding a scene resource with a
/// database are written again in the current serialisation; their content
/// does not change.
class MVXFormatUpdater202001 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202001(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// Whether the serialised document holds both "database" and
    /// "<resourceScene>".
    static bool hasSceneResourceDatabase(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
