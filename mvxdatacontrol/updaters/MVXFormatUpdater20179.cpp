/*
 * Adds a "pixelratio" parameter to the graphs whose base parameters lack one.
 * addPixelRatioParameter gathers the graphs under the content element, checks the parameter names
 * of each and appends the new entry where needed. The count of changed graphs feeds the report and
 * the result.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20179.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20179::MVXFormatUpdater20179(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Zel::Core::MVXFormatUpdater20179", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20179",
                                          "Set 'pixelratio' property to absolute 'Stretch' on all graphs."),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20179",
                                          "Set 'pixelratio' property to absolute 'Stretch' on all graphs.")},
                       0)
{
}

bool MVXFormatUpdater20179::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::B),
                                      &MVXFormatUpdater20179::addPixelRatioParameter);
}

// A parameter that is already there keeps its value, whatever it is, so a second run changes
// nothing. Of three graphs, one without "baseParameters", one that has "pixelratio" and one that
// lacks it, only the last is changed and the count is 1.
bool MVXFormatUpdater20179::addPixelRatioParameter(UpdaterDocument& document,
                                                   const QSharedPointer<Ptv::Core::Msg>& report)
{
    static const QString pixelRatio = QStringLiteral("pixelratio");
    int count = 0;
    const FormatUpdaterDom::ElementList graphs = FormatUpdaterDom::getChildElements(
        FormatUpdaterDom::getContentElement(document), QStringLiteral("graph"), true);
    for (const UpdaterElement& graph : graphs) {
        UpdaterElement parameters = graph.firstChildElement(QStringLiteral("baseParameters"));
        // The parameter is added only to an existing "baseParameters" element; none is created for
        // a graph without it.
        if (parameters.isNull())
            continue;
        bool present = false;
        // Compares the "name" value of each parameter, since the elements all share the tag
        // "parameter", and stops at the first match.
        for (UpdaterElement parameter = parameters.firstChildElement(QStringLiteral("parameter"));
             !parameter.isNull() && !present; parameter = parameter.nextSiblingElement(QStringLiteral("parameter")))
            present = FormatUpdaterDom::getChildValue(parameter, QStringLiteral("name")) == pixelRatio;
        if (present)
            continue;
        UpdaterElement parameter = parameters.appendElement(QStringLiteral("parameter"));
        FormatUpdaterDom::appendValueElement(parameter, QStringLiteral("name"), pixelRatio);
        FormatUpdaterDom::appendValueElement(parameter, QStringLiteral("relativeTo"), QStringLiteral("0"));
        // The value sits one level deeper than the name: "paramValue" wraps a "constantValueInt32"
        // element, whose tag gives the value's type.
        FormatUpdaterDom::appendValueElement(parameter.appendElement(QStringLiteral("paramValue")),
                                             QStringLiteral("constantValueInt32"), QStringLiteral("0"));
        ++count;
    }
    if (count != 0 && report)
        report->addChild(QStringLiteral("%1 graphs have been modified").arg(count), Ptv::Core::Msg::AutoChange);
    return count != 0;
}

} // namespace Ptv::MVXDataControl
