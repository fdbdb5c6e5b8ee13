/*
 * Marks the image inputs of a document as connectable and adds nothing to the other inputs. The
 * constructor hands the base class the texts that describe the step; update() passes
 * markConnectableInputs() as a callback to the shared DOM routine, which supplies the document
 * that the step edits in place. The bool of the step tells that routine whether an input was
 * marked.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201902.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

// QT_TRANSLATE_NOOP below repeats this text because lupdate needs literals there; both spellings
// have to match or the translations are not found.
const char* const context201902 = "Ptv::MVXDataControl::MVXFormatUpdater201902";

} // namespace

MVXFormatUpdater201902::MVXFormatUpdater201902(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {context201902, "Zel::Core::MVXFormatUpdater201902",
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201902", "Support numeric input nodes."),
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201902",
                           "Add a new boolean attribute 'isConnectable' on 'paraminput' to indicate "
                           "whether it's a tweak or an input node.")},
        0)
{
}

bool MVXFormatUpdater201902::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201902, false);
    settings.summary = exportOptionsChanged(context201902);
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return markConnectableInputs(document);
                                      });
}

bool MVXFormatUpdater201902::markConnectableInputs(UpdaterDocument& document)
{
    bool marked = false;
    for (const UpdaterElement& input : document.elementsByTagName(QStringLiteral("paraminput"))) {
        const QString type = FormatUpdaterDom::getChildValue(input, QStringLiteral("type"));
        // Compared as exact text, so a type such as "4" or "01" is passed over.
        if (type != QLatin1String("1") && type != QLatin1String("2"))
            continue;
        FormatUpdaterDom::appendValueElement(input, QStringLiteral("isConnectable"), QStringLiteral("1"));
        marked = true;
    }
    return marked;
}

} // namespace Ptv::MVXDataControl
