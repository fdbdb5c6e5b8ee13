#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20178: removes members nothing reads any more, the
/// "content" of graphs and the package's "packageType", "plateform",
/// "author" and "configurations".
class MVXFormatUpdater20178 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater20178(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when something was removed.
    static bool removeUnusedMembers(UpdaterDocument& document);
    /// Removes the first "content" child of every "graph" found through
    /// "content" and "group" elements below the element; true when one was.
    static bool removeGraphContent(const UpdaterElement& element);
};

} // namespace Ptv::MVXDataControl
