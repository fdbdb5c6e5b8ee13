#include "mvxdatacontrol/updaters/MVXFormatUpdater202002.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202002 = "Ptv::MVXDataControl::MVXFormatUpdater202002";

} // namespace

MVXFormatUpdater202002::MVXFormatUpdater202002(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202002, "Zel::Core::MVXFormatUpdater202002",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202002",
                                          "Support default color for image inputs."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202002",
                                          "Add a 'defaultValue' element with a 'constantValueFloat1/4' attribute on "
                                          "color or grayscale 'paraminput'")},
                       0)
{
}

bool MVXFormatUpdater202002::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202002, false);
    settings.summary = translate(context202002, "Default values have been added to the image inputs");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return addImageInputDefaults(document);
                                      });
}

bool MVXFormatUpdater202002::addImageInputDefaults(UpdaterDocument& document)
{
    bool added = false;
    for (const UpdaterElement& input : document.elementsByTagName(QStringLiteral("paraminput"))) {
        const QString type = FormatUpdaterDom::getChildValue(input, QStringLiteral("type"));
        const bool colour = type == QLatin1String("1");
        if (!colour && type != QLatin1String("2"))
            continue;
        // An input that has a default value keeps it: a second one would be
        // a duplicate member in the package.
        if (!input.firstChildElement(QStringLiteral("defaultValue")).isNull())
            continue;
        UpdaterElement defaultValue = UpdaterElement(input).appendElement(QStringLiteral("defaultValue"));
        if (colour)
            FormatUpdaterDom::appendValueElement(defaultValue, QStringLiteral("constantValueFloat4"),
                                                 QStringLiteral("0 0 0 0"));
        else
            FormatUpdaterDom::appendValueElement(defaultValue, QStringLiteral("constantValueFloat1"),
                                                 QStringLiteral("0"));
        added = true;
    }
    return added;
}

} // namespace Ptv::MVXDataControl
