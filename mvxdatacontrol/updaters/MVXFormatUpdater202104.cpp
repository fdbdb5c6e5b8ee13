#include "mvxdatacontrol/updaters/MVXFormatUpdater202104.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202104 = "Ptv::MVXDataControl::MVXFormatUpdater202104";

} // namespace

MVXFormatUpdater202104::MVXFormatUpdater202104(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202104, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202104", "Rename model graph node"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202104",
                                          "Change structure node tag from `mdl_node_implementation_structure_instance` "
                                          "to `mdl_node_implementation_mdl_instance`")},
                       0)
{
}

bool MVXFormatUpdater202104::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202104, false);
    settings.summary = translate(context202104, "The model graph nodes have been renamed successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return renameStructureInstanceTags(document);
                                      });
}

bool MVXFormatUpdater202104::renameStructureInstanceTags(UpdaterDocument& document)
{
    const QList<UpdaterElement> instances
        = document.elementsByTagName(QStringLiteral("mdl_node_implementation_structure_instance"));
    for (UpdaterElement instance : instances)
        instance.setTagName(QStringLiteral("mdl_node_implementation_mdl_instance"));
    return !instances.isEmpty();
}

} // namespace Ptv::MVXDataControl
