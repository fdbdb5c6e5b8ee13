#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.14547: repairs aliased URLs written with a single
/// slash after the alias name ("name:/path" becomes "name://path") in the
/// dependency file names and in every "filename" of the content. Silent and
/// never offered for confirmation.
class MVXFormatUpdater14547FixAliasedUrl : public MVXFormatUpdater
{
public:
    MVXFormatUpdater14547FixAliasedUrl(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The URL with a slash added after the first ":/" when it follows a
    /// name of two characters or more and is not already followed by one;
    /// reports "Fix: %1 to %2" (type 2) when it changes. `changed` tells
    /// whether it did.
    static QString fixAliasedUrl(const QString& url, const QSharedPointer<Ptv::Core::Msg>& report, bool* changed);

    /// The work step; true when a value changed.
    static bool fixAliasedUrls(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
};

} // namespace Ptv::MVXDataControl
