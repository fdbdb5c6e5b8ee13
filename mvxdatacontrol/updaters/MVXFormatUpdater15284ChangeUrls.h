#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

/// Format updater 1.1.0.15284: follows library material packages to their
/// new file names, in the dependency file names (exact rules) and in the
/// instance paths that named their graphs (prefix rules). Silent and never
/// offered for confirmation.
///
/// The rules shipped with the program hold no rows (the renamed packages are
/// not known), so out of the box it changes nothing (see README). Tests give
/// their own.
class MVXFormatUpdater15284ChangeUrls : public MVXFormatUpdater
{
public:
    struct Rules
    {
        FormatUpdaterDom::ValueReplacements dependencyFiles;
        FormatUpdaterDom::ValueReplacements instancePaths;
    };

    MVXFormatUpdater15284ChangeUrls(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// The rows the program ships: none are known.
    static Rules shippedRules();
    const Rules& rules() const { return m_rules; }
    void setRules(const Rules& rules) { m_rules = rules; }

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a value matched a rule.
    bool changeUrls(UpdaterDocument& document) const;

private:
    Rules m_rules;
};

} // namespace Ptv::MVXDataControl
