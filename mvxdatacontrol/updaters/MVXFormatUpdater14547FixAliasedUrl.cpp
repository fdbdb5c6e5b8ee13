/*
 * Repairs file name values one at a time: fixAliasedUrl works out the new text, and fixAliasedUrls
 * applies it to the dependencies and then to the content, writing back only values that changed.
 * Neither method uses object state, so update can hand fixAliasedUrls to runDomUpdate as a plain
 * function.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater14547FixAliasedUrl::MVXFormatUpdater14547FixAliasedUrl(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, false,
        {"Zel::Core::MVXFormatUpdater14547FixAliasedUrl", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater14547FixAliasedUrl", "Aliased URl format Fix"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater14547FixAliasedUrl", "Fix wrong formated aliased url")},
        Ptv::Core::Extensions::IUpdater::NoConfirmation | Ptv::Core::Extensions::IUpdater::NoTrace)
{
}

bool MVXFormatUpdater14547FixAliasedUrl::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrameOfVersion(UpdaterTools::DomUpdateVariant::B),
                                      &MVXFormatUpdater14547FixAliasedUrl::fixAliasedUrls);
}

QString MVXFormatUpdater14547FixAliasedUrl::fixAliasedUrl(const QString& url,
                                                          const QSharedPointer<Ptv::Core::Msg>& report, bool* changed)
{
    *changed = false;
    // Only the first ":/" counts. The test below covers three results: -1 for no match, 0 for an
    // empty name and 1 for a drive letter.
    const qsizetype at = url.indexOf(QStringLiteral(":/"));
    // A one-letter name is a drive letter, as in C:/.
    if (at < 2)
        return url;
    const qsizetype rest = at + 2;
    if (rest >= url.size() || url.at(rest) == QLatin1Char('/'))
        return url;
    const QString fixed = url.left(at) + QStringLiteral("://") + url.mid(rest);
    if (report)
        report->addChild(QStringLiteral("Fix: %1 to %2").arg(url, fixed), Ptv::Core::Msg::Notice);
    *changed = true;
    return fixed;
}

bool MVXFormatUpdater14547FixAliasedUrl::fixAliasedUrls(UpdaterDocument& document,
                                                        const QSharedPointer<Ptv::Core::Msg>& report)
{
    bool anyChanged = false;
    // Shared by both loops. An element reached by both is fixed and reported once, because the
    // second visit finds "://" in place.
    auto fix = [&report, &anyChanged](const UpdaterElement& element) {
        bool changed = false;
        const QString fixed = fixAliasedUrl(FormatUpdaterDom::getValue(element), report, &changed);
        if (changed) {
            setValueAttribute(element, fixed);
            anyChanged = true;
        }
    };
    for (const UpdaterElement& dependency : FormatUpdaterDom::getDependencyElements(document)) {
        const UpdaterElement fileName = dependency.firstChildElement(QStringLiteral("filename"));
        // A dependency without a file name is passed over, not treated as an error.
        if (!fileName.isNull())
            fix(fileName);
    }
    const FormatUpdaterDom::ElementList fileNames = FormatUpdaterDom::getChildElements(
        FormatUpdaterDom::getContentElement(document), QStringLiteral("filename"), true);
    for (const UpdaterElement& fileName : fileNames)
        fix(fileName);
    return anyChanged;
}

} // namespace Ptv::MVXDataControl
