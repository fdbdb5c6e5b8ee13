#include "mvxdatacontrol/updaters/MVXFormatUpdater202101.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202101 = "Ptv::MVXDataControl::MVXFormatUpdater202101";

/// Renames the first "tree" child of every element of that name; true when
/// at least one such element exists.
bool renameTreeChildren(UpdaterDocument& document, const QString& tagName)
{
    const QList<UpdaterElement> owners = document.elementsByTagName(tagName);
    for (const UpdaterElement& owner : owners) {
        UpdaterElement tree = owner.firstChildElement(QStringLiteral("tree"));
        if (!tree.isNull())
            tree.setTagName(QStringLiteral("metadata"));
    }
    return !owners.isEmpty();
}

} // namespace

MVXFormatUpdater202101::MVXFormatUpdater202101(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202101, "Zel::Core::MVXFormatUpdater202101",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202101",
                                          "Rename metadata `tree` to `metadata`."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202101",
                                          "Change the tag name from `tree` to `metadata` for metadata on `package`, "
                                          "`graph`, `paraminput` and `graphoutput`")},
                       0)
{
}

bool MVXFormatUpdater202101::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202101, false);
    settings.summary = translate(context202101, "The metadata have been renamed successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return renameMetadataTrees(document);
                                      });
}

bool MVXFormatUpdater202101::renameMetadataTrees(UpdaterDocument& document)
{
    bool changed = false;
    for (const char* tag : {"package", "graph", "paraminput", "graphoutput"}) {
        if (renameTreeChildren(document, QLatin1String(tag)))
            changed = true;
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
