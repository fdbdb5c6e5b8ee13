#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context17134 = "Zel::Core::MVXFormatUpdater17134fixpkgurls";

/// Calls the visitor on every element below the root, each after the
/// elements inside it, siblings in order (the root itself excluded).
template <typename Visitor>
void visitBelowInPostOrder17134(const UpdaterElement& root, Visitor&& visit)
{
    UpdaterElement current = root.firstChildElement();
    if (current.isNull())
        return;
    // Post-order starts at the deepest first child: for a root holding a(b, c) and d, the visits
    // are b, c, a, d.
    for (UpdaterElement child = current.firstChildElement(); !child.isNull(); child = current.firstChildElement())
        current = child;
    // Climbing back to the root ends the walk before the root itself is visited.
    while (!current.isNull() && current != root) {
        visit(current);
        // The next position is read from the element after its visit, so a visitor may change
        // attributes but must leave the element in its place.
        UpdaterElement next = current.nextSiblingElement();
        // After the last sibling the parent is due. The walk does not descend again here, as the
        // children of that parent are already done.
        if (next.isNull()) {
            current = current.parentElement();
            continue;
        }
        current = next;
        for (UpdaterElement child = current.firstChildElement(); !child.isNull(); child = current.firstChildElement())
            current = child;
    }
}

} // namespace

MVXFormatUpdater17134fixpkgurls::MVXFormatUpdater17134fixpkgurls(const Ptv::Core::Extensions::DataVersion& version,
                                                                 quint8 options)
    : MVXFormatUpdater(
        version, {}, options, false,
        {context17134, nullptr, QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater17134fixpkgurls", "Fix data urls"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater17134fixpkgurls", "Remove the hostname in internal Url")},
        Ptv::Core::Extensions::IUpdater::NoTrace)
{
}

bool MVXFormatUpdater17134fixpkgurls::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                             Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = legacyFrameOfVersion(UpdaterTools::DomUpdateVariant::B);
    settings.progressAfterWork = 0.75f;
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      &MVXFormatUpdater17134fixpkgurls::fixPackageUrls);
}

bool MVXFormatUpdater17134fixpkgurls::fixPackageUrls(UpdaterDocument& document,
                                                     const QSharedPointer<Ptv::Core::Msg>& report)
{
    static const QString hostForm = QStringLiteral("pkg://");
    static const QString hostless = QStringLiteral("pkg:///");
    static const QString valueName = QStringLiteral("v");
    int count = 0;
    visitBelowInPostOrder17134(document.documentElement(), [&](const UpdaterElement& element) {
        if (!element.hasAttribute(valueName))
            return;
        const QString value = element.attribute(valueName);
        if (!value.startsWith(hostForm) || value.startsWith(hostless))
            return;
        const QString fixed = hostless + value.mid(hostForm.size());
        setValueAttribute(element, fixed);
        if (report)
            report->addChild(translate(context17134, "%1 updated").arg(fixed), Ptv::Core::Msg::Info);
        ++count;
    });
    if (count != 0 && report)
        report->addChild(translate(context17134, "%1 urls updated").arg(count), Ptv::Core::Msg::Info);
    return count != 0;
}

} // namespace Ptv::MVXDataControl
