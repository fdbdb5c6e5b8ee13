#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20177: member values move out of their "value"
/// child into the member's own "v" attribute (connection references,
/// constant values, types, paths, formats and a few more).
class MVXFormatUpdater20177 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater20177(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// Whether a member of that name keeps its value in its own attribute.
    static bool isSimplifiedMember(const QString& name);
    /// Simplifies every member below the element (a simplified member is
    /// not entered); answers how many.
    static int simplifyMemberValues(UpdaterElement element);
};

} // namespace Ptv::MVXDataControl
