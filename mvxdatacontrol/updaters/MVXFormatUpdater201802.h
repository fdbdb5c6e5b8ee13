#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201802: resources of type "scene" are stored in
/// "resourceScene" elements.
class MVXFormatUpdater201802 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201802(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// Renames every scene resource; answers how many.
    static int convertSceneResources(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
