#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;
class UpdaterElement;

/// Format updater 1.1.0.202003: MDL function signatures follow MDL SDK
/// 2020.0.0 (distribution functions of MDL 1.5 gain "$1.5", the ternary,
/// array index and array length operators become generic definitions).
class MVXFormatUpdater202003MDLSDK20200000 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202003MDLSDK20200000(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a signature was written.
    static bool upgradeFunctionDefinitions(UpdaterDocument& document);
    /// Sets the signature of an MDL instance implementation (the "v" of its
    /// first "mdl_path" child).
    static void setMdlPath(const UpdaterElement& instance, const QString& signature);
};

} // namespace Ptv::MVXDataControl
