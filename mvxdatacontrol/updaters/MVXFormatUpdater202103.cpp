#include "mvxdatacontrol/updaters/MVXFormatUpdater202103.h"

#include <QSet>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202103 = "Ptv::MVXDataControl::MVXFormatUpdater202103";

/// One common parameter of input nodes: its default value, the element of
/// its constant and its name.
struct CommonParameterDefault
{
    const char* defaultValue;
    const char* valueElement;
    const char* parameterName;
};

const CommonParameterDefault commonInputParameters[] = {
    {"0 0", "constantValueInt2", "outputsize"}, {"0", "constantValueInt32", "format"},
    {"1 1", "constantValueFloat2", "pixelsize"}, {"1", "constantValueInt32", "pixelratio"},
    {"3", "constantValueInt32", "tiling"},       {"0", "constantValueInt32", "randomseed"},
};

const QSet<QString>& commonParameterNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const CommonParameterDefault& parameter : commonInputParameters)
            set.insert(QLatin1String(parameter.parameterName));
        return set;
    }();
    return names;
}

bool addMissingCommonParameters(UpdaterElement parameters)
{
    QSet<QString> present;
    for (const UpdaterElement& parameter : parameters.elementsByTagName(QStringLiteral("parameter"))) {
        const UpdaterElement name = parameter.firstChildElement(QStringLiteral("name"));
        if (name.hasAttribute(QStringLiteral("v")))
            present.insert(FormatUpdaterDom::getValue(name));
    }
    bool added = false;
    for (const CommonParameterDefault& common : commonInputParameters) {
        if (present.contains(QLatin1String(common.parameterName)))
            continue;
        UpdaterElement parameter = parameters.appendElement(QStringLiteral("parameter"));
        FormatUpdaterDom::appendValueElement(parameter, QStringLiteral("name"), QLatin1String(common.parameterName));
        FormatUpdaterDom::appendValueElement(parameter.appendElement(QStringLiteral("paramValue")),
                                             QLatin1String(common.valueElement), QLatin1String(common.defaultValue));
        added = true;
    }
    return added;
}

bool addRelativeTo(UpdaterElement parameter)
{
    if (!parameter.firstChildElement(QStringLiteral("relativeTo")).isNull())
        return false;
    UpdaterElement relativeTo = parameter.document()->createElement(QStringLiteral("relativeTo"));
    setValueAttribute(relativeTo, QStringLiteral("1"));
    const UpdaterElement name = parameter.firstChildElement(QStringLiteral("name"));
    parameter.insertBefore(relativeTo, name.nextSiblingElement());
    return true;
}

bool addRelativeToElements(const UpdaterElement& parameters)
{
    bool added = false;
    for (const UpdaterElement& parameter : parameters.elementsByTagName(QStringLiteral("parameter"))) {
        if (commonParameterNames().contains(FormatUpdaterDom::getChildValue(parameter, QStringLiteral("name")))
            && addRelativeTo(parameter))
            added = true;
    }
    return added;
}

} // namespace

MVXFormatUpdater202103::MVXFormatUpdater202103(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202103, "Zel::Core::MVXFormatUpdater202103",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202103",
                                          "Set input nodes parameters as relative to parent."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202103",
                                          "Add the relativeTo attribute to parameters of input nodes that don't "
                                          "have it yet.")},
                       0)
{
}

bool MVXFormatUpdater202103::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202103, false);
    settings.summary = translate(context202103, "Input nodes have been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return updateInputNodes(document);
                                      });
}

bool MVXFormatUpdater202103::updateInputNodes(UpdaterDocument& document)
{
    bool changed = false;
    for (const UpdaterElement& bridge : document.elementsByTagName(QStringLiteral("compInputBridge"))) {
        const UpdaterElement parameters = bridge.firstChildElement(QStringLiteral("parameters"));
        if (parameters.isNull())
            continue;
        if (addMissingCommonParameters(parameters))
            changed = true;
        if (addRelativeToElements(parameters))
            changed = true;
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
