#include "mvxdatacontrol/updaters/MVXFormatUpdater202001.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202001 = "Ptv::MVXDataControl::MVXFormatUpdater202001";

} // namespace

MVXFormatUpdater202001::MVXFormatUpdater202001(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202001, "Zel::Core::MVXFormatUpdater202001",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202001",
                                          "Update the data format of the Scene Resource."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202001",
                                          "Update the data format of the Scene Resource.")},
                       0)
{
}

bool MVXFormatUpdater202001::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202001, false);
    settings.summary = translate(context202001, "The scene resources have been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return hasSceneResourceDatabase(document);
                                      });
}

bool MVXFormatUpdater202001::hasSceneResourceDatabase(UpdaterDocument& document)
{
    // A cheap test first: without a scene resource element the text cannot
    // hold "<resourceScene>".
    if (document.elementsByTagName(QStringLiteral("resourceScene")).isEmpty())
        return false;
    const QByteArray text = document.toByteArray(1);
    return text.contains("database") && text.contains("<resourceScene>");
}

} // namespace Ptv::MVXDataControl
