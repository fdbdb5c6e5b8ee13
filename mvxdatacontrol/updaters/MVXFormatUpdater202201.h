#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202201: the ranges of exposed inputs of model
/// graphs become two-component vector values instead of two-element lists.
class MVXFormatUpdater202201 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202201(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an operand was converted.
    static bool updateRangeTypes(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
