/*
 * Renames the "resource" elements of type "scene" to "resourceScene". update hands the document to
 * convertSceneResources through a lambda, which turns the returned count into a report message and
 * a changed flag.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201802.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater201802::MVXFormatUpdater201802(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {"Zel::Core::MVXFormatUpdater201802", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201802", "Transform scene resources into resourceScene objects"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201802",
                           "Resources of type \"scene\" are now stored in resourceScene elements")},
        0)
{
}

bool MVXFormatUpdater201802::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::C),
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& msg) {
                                          const int count = convertSceneResources(document);
                                          if (count != 0 && msg)
                                              msg->addChild(
                                                  QStringLiteral("%1 scene resources have been modified").arg(count),
                                                  Ptv::Core::Msg::AutoChange);
                                          return count != 0;
                                      });
}

// Matches on the value of the "type" child, so resources of other types keep their tag. Only the
// tag is set; the code does not touch the children, and "type" stays in place. Renamed elements no
// longer carry the tag searched for, so a second run answers 0.
int MVXFormatUpdater201802::convertSceneResources(UpdaterDocument& document)
{
    int count = 0;
    // The loop variable is a non-const copy of the element handle; setTagName through it acts on
    // the element in the document, so nothing is written back.
    for (UpdaterElement resource : document.elementsByTagName(QStringLiteral("resource"))) {
        if (FormatUpdaterDom::getChildValue(resource, QStringLiteral("type")) == QLatin1String("scene")) {
            resource.setTagName(QStringLiteral("resourceScene"));
            ++count;
        }
    }
    return count;
}

} // namespace Ptv::MVXDataControl
