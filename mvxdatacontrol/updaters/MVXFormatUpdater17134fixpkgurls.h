#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.17134: package-internal URLs lose their host part,
/// "pkg://..." becoming "pkg:///...", in every "v" attribute below the root.
/// Silent.
class MVXFormatUpdater17134fixpkgurls : public MVXFormatUpdater
{
public:
    MVXFormatUpdater17134fixpkgurls(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step over every element below the root, inner elements
    /// first; true when a URL changed.
    static bool fixPackageUrls(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
};

} // namespace Ptv::MVXDataControl
