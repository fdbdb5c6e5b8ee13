/*
 * Corrects misspelled element names throughout a package. update() runs a lambda through
 * runDomUpdate(); the lambda calls fixTypos() on the package element and turns the returned count
 * into a report message and a yes or no answer. fixTypos() walks the tree with its own stack and
 * renames elements in place.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201710.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater201710::MVXFormatUpdater201710(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {"Zel::Core::MVXFormatUpdater201710", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201710", "Fix some typos for attributes and connections"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201710",
                           "Fix typo 'physicaSize', 'connexion' and 'connexions'")},
        0)
{
}

bool MVXFormatUpdater201710::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::C),
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& msg) {
                                          const int count = fixTypos(FormatUpdaterDom::getPackageElement(document));
                                          if (count != 0 && msg)
                                              msg->addChild(
                                                  QStringLiteral("%1 member value have been modified").arg(count),
                                                  Ptv::Core::Msg::AutoChange);
                                          return count != 0;
                                      });
}

int MVXFormatUpdater201710::fixTypos(const UpdaterElement& element)
{
    int count = 0;
    // Every element below, in document order (renaming does not change the
    // walk).
    QList<UpdaterElement> pending;
    // Children are pushed last to first because takeLast() pops from the end, which brings the
    // first child out first. The starting element is not pushed, so its own name is not checked.
    for (UpdaterElement child = element.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
        pending.append(child);
    while (!pending.isEmpty()) {
        UpdaterElement current = pending.takeLast();
        const QString name = current.tagName();
        // The prefix test covers the singular, the plural and longer names alike: "connexions"
        // becomes "connections". A corrected name no longer matches, so a second run counts
        // nothing.
        if (name.startsWith(QLatin1String("connexion"))) {
            current.setTagName(QString(name).replace(QLatin1Char('x'), QStringLiteral("ct")));
            ++count;
        } else if (name == QLatin1String("physicaSize")) {
            current.setTagName(QStringLiteral("physicalSize"));
            ++count;
        }
        // Children are pushed after their parent was handled, whether or not it was renamed, so
        // misspellings nested in each other are all found. The explicit list also keeps deep
        // nesting off the call stack.
        for (UpdaterElement child = current.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
            pending.append(child);
    }
    return count;
}

} // namespace Ptv::MVXDataControl
