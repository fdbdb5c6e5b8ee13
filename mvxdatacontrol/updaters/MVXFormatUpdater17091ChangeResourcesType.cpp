/*
 * Turns the numeric resource types of a document into names. update() prepares the frame settings
 * and hands them to runDomUpdate() with changeResourceTypes() as the work step, so the step deals
 * with a document tree and not with the device. The step edits the tree in place, counts its edits
 * and answers false when there were none. The constructor passes the version, options and display
 * texts on to the base class.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

// Shared by the constructor and the report message so that both use one translation context. The
// QT_TRANSLATE_NOOP calls still spell it out, because lupdate needs a literal there.
const char* const context17091 = "Zel::Core::MVXFormatUpdater17091ChangeResourcesType";

} // namespace

MVXFormatUpdater17091ChangeResourcesType::MVXFormatUpdater17091ChangeResourcesType(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, false,
        {context17091, nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater17091ChangeResourcesType", "Change resources type"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater17091ChangeResourcesType",
                           "Use a string to serialize a resource type")},
        Ptv::Core::Extensions::IUpdater::NoTrace)
{
}

bool MVXFormatUpdater17091ChangeResourcesType::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                      Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = legacyFrameOfVersion(UpdaterTools::DomUpdateVariant::B);
    settings.progressAfterWork = 0.75f;
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      &MVXFormatUpdater17091ChangeResourcesType::changeResourceTypes);
}

bool MVXFormatUpdater17091ChangeResourcesType::changeResourceTypes(UpdaterDocument& document,
                                                                   const QSharedPointer<Ptv::Core::Msg>& report)
{
    // "/package/content/*/resource/type": the "type" children of every
    // "resource" at any depth below a "content" child of the root "package".
    const UpdaterElement package = document.documentElement();
    // With another root the path does not apply, so the step answers false before it touches the
    // document.
    if (package.tagName() != QLatin1String("package"))
        return false;
    int count = 0;
    for (UpdaterElement content = package.firstChildElement(QStringLiteral("content")); !content.isNull();
         content = content.nextSiblingElement(QStringLiteral("content"))) {
        for (const UpdaterElement& resource : content.elementsByTagName(QStringLiteral("resource"))) {
            for (UpdaterElement type = resource.firstChildElement(QStringLiteral("type")); !type.isNull();
                 type = type.nextSiblingElement(QStringLiteral("type"))) {
                if (!type.hasAttribute(QStringLiteral("v")))
                    continue;
                const QString value = FormatUpdaterDom::getValue(type);
                QString name;
                // Values without a branch reach the final continue: "3" becomes "bitmap", while
                // "1" stays as it is. Names such as "svg" match no number either, so a second run
                // leaves them alone.
                if (value == QLatin1String("0"))
                    name = QString(QLatin1String(""));
                else if (value == QLatin1String("2"))
                    name = QStringLiteral("svg");
                else if (value == QLatin1String("3"))
                    name = QStringLiteral("bitmap");
                else if (value == QLatin1String("4"))
                    name = QStringLiteral("scene");
                else
                    continue;
                setValueAttribute(type, name);
                ++count;
            }
        }
    }
    // The report may be null; the count alone decides the result.
    if (count != 0 && report)
        report->addChild(translate(context17091, "%1 resources updated").arg(count), Ptv::Core::Msg::Info);
    return count != 0;
}

} // namespace Ptv::MVXDataControl
