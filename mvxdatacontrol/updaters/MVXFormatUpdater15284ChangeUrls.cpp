/*
 * Replaces dependency file names and instance paths according to the rules held in the object. The
 * constructor fills them from shippedRules, and setRules must be called before update for other
 * rules to take effect.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"

#include "core/Msg.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater15284ChangeUrls::MVXFormatUpdater15284ChangeUrls(const Ptv::Core::Extensions::DataVersion& version,
                                                                 quint8 options)
    : MVXFormatUpdater(
        version, {}, options, false,
        {"Zel::Core::MVXFormatUpdater15284ChangeUrls", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater15284ChangeUrls", "Aliased URl format Fix"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater15284ChangeUrls", "Fix wrong formated aliased url")},
        Ptv::Core::Extensions::IUpdater::NoConfirmation | Ptv::Core::Extensions::IUpdater::NoTrace)
    , m_rules(shippedRules())
{
}

MVXFormatUpdater15284ChangeUrls::Rules MVXFormatUpdater15284ChangeUrls::shippedRules()
{
    return {};
}

bool MVXFormatUpdater15284ChangeUrls::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                             Ptv::Core::ProgressCB* progress) const
{
    // The lambda captures this because the rules belong to the object. It ignores its message
    // argument, so changeUrls adds no lines to the report.
    return UpdaterTools::runDomUpdate(
        device, report, progress, legacyFrameOfVersion(UpdaterTools::DomUpdateVariant::B),
        [this](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) { return changeUrls(document); });
}

bool MVXFormatUpdater15284ChangeUrls::changeUrls(UpdaterDocument& document) const
{
    // Both results are stored before they are combined. Calling replaceValues inside the || would
    // skip the instance paths whenever a file name had matched, leaving them on the old names.
    const bool files
        = FormatUpdaterDom::replaceValues(FormatUpdaterDom::getDependencyFileNames(document), m_rules.dependencyFiles);
    const bool paths
        = FormatUpdaterDom::replaceValues(FormatUpdaterDom::getCompInstancePaths(document), m_rules.instancePaths);
    return files || paths;
}

} // namespace Ptv::MVXDataControl
