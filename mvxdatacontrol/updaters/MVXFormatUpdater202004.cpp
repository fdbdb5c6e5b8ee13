#include "mvxdatacontrol/updaters/MVXFormatUpdater202004.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202004 = "Ptv::MVXDataControl::MVXFormatUpdater202004";

/// Sets every midpoint of the key to 0; true when one of them was 0.5.
bool resetGradientMidpoints(const UpdaterElement& cell)
{
    bool wasHalf = false;
    const UpdaterElement parameters = cell.firstChildElement(QStringLiteral("parameters"));
    for (UpdaterElement parameter = parameters.firstChildElement(QStringLiteral("parameter")); !parameter.isNull();
         parameter = parameter.nextSiblingElement()) {
        if (FormatUpdaterDom::getChildValue(parameter, QStringLiteral("name")) != QLatin1String("midpoint"))
            continue;
        const UpdaterElement paramValue = parameter.firstChildElement(QStringLiteral("paramValue"));
        if (paramValue.isNull())
            continue;
        UpdaterElement value = paramValue.firstChildElement(QStringLiteral("constantValueFloat1"));
        if (FormatUpdaterDom::getValue(value) == QLatin1String("0.5"))
            wasHalf = true;
        setValueAttribute(value, QStringLiteral("0"));
    }
    return wasHalf;
}

} // namespace

MVXFormatUpdater202004::MVXFormatUpdater202004(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202004, "Zel::Core::MVXFormatUpdater202004",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202004",
                                          "Remove separate alpha gradient arrays."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202004",
                                          "Remove unsupported 'gradientalpha' arrays from 'gradient' nodes")},
                       0)
{
}

bool MVXFormatUpdater202004::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202004, false);
    settings.summary = translate(context202004, "The gradient nodes have been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return removeGradientAlphaArrays(document);
                                      });
}

bool MVXFormatUpdater202004::removeGradientAlphaArrays(UpdaterDocument& document)
{
    bool changed = false;
    for (const UpdaterElement& node : document.elementsByTagName(QStringLiteral("compFilter"))) {
        if (FormatUpdaterDom::getChildValue(node, QStringLiteral("filter")) != QLatin1String("gradient"))
            continue;
        UpdaterElement arrays = node.firstChildElement(QStringLiteral("paramsArrays"));
        if (arrays.isNull())
            continue;
        changed = true;
        bool interpolate = false;
        UpdaterElement array = arrays.firstChildElement(QStringLiteral("paramsArray"));
        while (!array.isNull()) {
            const UpdaterElement next = array.nextSiblingElement();
            const QString name = FormatUpdaterDom::getChildValue(array, QStringLiteral("name"));
            if (name == QLatin1String("gradientalpha")) {
                arrays.removeChild(array);
            } else if (name == QLatin1String("gradientrgba")) {
                const UpdaterElement cells = array.firstChildElement(QStringLiteral("paramsArrayCells"));
                for (UpdaterElement cell = cells.firstChildElement(QStringLiteral("paramsArrayCell")); !cell.isNull();
                     cell = cell.nextSiblingElement()) {
                    if (resetGradientMidpoints(cell))
                        interpolate = true;
                }
            }
            array = next;
        }
        UpdaterElement parameters = node.firstChildElement(QStringLiteral("parameters"));
        if (interpolate && !parameters.isNull()) {
            UpdaterElement parameter = parameters.appendElement(QStringLiteral("parameter"));
            FormatUpdaterDom::appendValueElement(parameter, QStringLiteral("name"), QStringLiteral("interpmode"));
            FormatUpdaterDom::appendValueElement(parameter, QStringLiteral("relativeTo"), QStringLiteral("0"));
            FormatUpdaterDom::appendValueElement(parameter.appendElement(QStringLiteral("paramValue")),
                                                 QStringLiteral("constantValueInt32"), QStringLiteral("1"));
        }
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
