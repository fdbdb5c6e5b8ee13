#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201710: corrects misspelled element names,
/// "connexion..." (every "x" becoming "ct") and "physicaSize".
class MVXFormatUpdater201710 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201710(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// Renames the misspelled elements below the element; answers how many.
    static int fixTypos(const UpdaterElement& element);
};

} // namespace Ptv::MVXDataControl
