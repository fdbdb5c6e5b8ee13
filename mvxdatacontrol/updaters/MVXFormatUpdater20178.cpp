/*
 * Deletes a fixed set of members from the package element and the "content" child from the graphs
 * reached below it. removeUnusedMembers does the package part itself and leaves the graphs to
 * removeGraphContent; the result is true if either removed something.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20178.h"

#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20178::MVXFormatUpdater20178(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {"Zel::Core::MVXFormatUpdater20178", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20178", "Remove some unused members in 'package' and 'graph'."),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20178",
                           "Remove unused <content/> member in <graph>; and <packageType>, <plateform>, "
                           "<author> and <configurations> in <package>")},
        0)
{
}

bool MVXFormatUpdater20178::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(
        device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::C),
        [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) { return removeUnusedMembers(document); });
}

bool MVXFormatUpdater20178::removeUnusedMembers(UpdaterDocument& document)
{
    UpdaterElement package = FormatUpdaterDom::getPackageElement(document);
    if (package.isNull())
        return false;
    bool removed = false;
    for (const char* name : {"packageType", "plateform", "author", "configurations"}) {
        const UpdaterElement member = package.firstChildElement(QLatin1String(name));
        // removeChild stands left of the || so that it runs even when removed is already true; the
        // other way round, only the first member would go. The return below calls
        // removeGraphContent first for the same reason.
        if (!member.isNull())
            removed = package.removeChild(member) || removed;
    }
    return removeGraphContent(package) || removed;
}

// Walks breadth first with a queue. In package, content, group, content, graph, the first three
// levels below the package are only passed through and kept; just the "content" directly under the
// graph goes. Graphs themselves are not entered.
bool MVXFormatUpdater20178::removeGraphContent(const UpdaterElement& element)
{
    bool removed = false;
    QList<UpdaterElement> pending {element};
    while (!pending.isEmpty()) {
        const UpdaterElement current = pending.takeFirst();
        for (UpdaterElement child = current.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString name = child.tagName();
            if (name == QLatin1String("graph")) {
                // Removing a child of the graph leaves the graph's own siblings alone, so the loop
                // can go on from it.
                const UpdaterElement content = child.firstChildElement(QStringLiteral("content"));
                if (!content.isNull())
                    removed = child.removeChild(content) || removed;
            } else if (name == QLatin1String("content") || name == QLatin1String("group")) {
                pending.append(child);
            }
        }
    }
    return removed;
}

} // namespace Ptv::MVXDataControl
