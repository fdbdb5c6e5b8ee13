#include "mvxdatacontrol/updaters/MVXFormatUpdater202201.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202201 = "Ptv::MVXDataControl::MVXFormatUpdater202201";

/// A two-element list value split into its element type and values.
struct ListValueParts
{
    QString elementType;
    QString first;
    QString second;
    bool valid = false;
};

ListValueParts parseListValue(const QString& value)
{
    ListValueParts parts;
    const qsizetype open = value.indexOf(QLatin1Char('('));
    const qsizetype close = value.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close <= open)
        return parts;
    const QStringList pieces = value.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return parts;
    QStringList values;
    for (const QString& piece : pieces) {
        const qsizetype start = piece.indexOf(QLatin1Char('('));
        if (start < 0)
            continue;
        if (parts.elementType.isEmpty())
            parts.elementType = piece.left(start).trimmed();
        const qsizetype end = piece.lastIndexOf(QLatin1Char(')'));
        if (end > start) {
            const QString element = piece.mid(start + 1, end - start - 1).trimmed();
            if (!element.isEmpty())
                values.append(element);
        }
    }
    if (parts.elementType.isEmpty() || values.size() != 2)
        return parts;
    parts.first = values.at(0);
    parts.second = values.at(1);
    parts.valid = true;
    return parts;
}

bool updateInputRanges(const UpdaterElement& graph)
{
    bool converted = false;
    const UpdaterElement inputs = graph.firstChildElement(QStringLiteral("inputs"));
    for (const UpdaterElement& input : inputs.elementsByTagName(QStringLiteral("mdl_input"))) {
        const UpdaterElement annotations = input.firstChildElement(QStringLiteral("mdl_annotations"));
        for (const UpdaterElement& annotation : annotations.elementsByTagName(QStringLiteral("mdl_annotation"))) {
            const QString path = FormatUpdaterDom::getChildValue(annotation, QStringLiteral("mdl_path"));
            if (path != QLatin1String("hard_range") && path != QLatin1String("soft_range"))
                continue;
            const UpdaterElement operands = annotation.firstChildElement(QStringLiteral("mdl_operands"));
            for (const UpdaterElement& operand : operands.elementsByTagName(QStringLiteral("mdloperandvalue"))) {
                const UpdaterElement type = operand.firstChildElement(QStringLiteral("type"));
                const UpdaterElement value = operand.firstChildElement(QStringLiteral("value"));
                if (type.isNull() || value.isNull())
                    continue;
                const QString text = FormatUpdaterDom::getValue(value);
                if (FormatUpdaterDom::getValue(type) != QLatin1String("list[2]")
                    || !text.startsWith(QLatin1String("list[2]")))
                    continue;
                const ListValueParts parts = parseListValue(text);
                if (!parts.valid)
                    continue;
                const QString vectorType = parts.elementType + QLatin1Char('2');
                setValueAttribute(type, vectorType);
                setValueAttribute(value, vectorType + QLatin1Char('(') + parts.first + QLatin1Char(',') + parts.second
                                             + QLatin1Char(')'));
                converted = true;
            }
        }
    }
    return converted;
}

} // namespace

MVXFormatUpdater202201::MVXFormatUpdater202201(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202201, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202201", "Change the type of ranges."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202201",
                                          "Change the type used to store the ranges of the exposed constant node in "
                                          "the Vessium Model graphs.")},
                       0)
{
}

bool MVXFormatUpdater202201::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202201, false);
    settings.summary = translate(context202201, "The Vessium model graph has been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return updateRangeTypes(document);
                                      });
}

bool MVXFormatUpdater202201::updateRangeTypes(UpdaterDocument& document)
{
    bool converted = false;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("mdl_graph"))) {
        if (FormatUpdaterDom::getChildElement(graph, {QStringLiteral("mdl_graph_implementation"),
                                                      QStringLiteral("structure_graph_implementation")})
                .isNull())
            continue;
        if (updateInputRanges(graph))
            converted = true;
    }
    return converted;
}

} // namespace Ptv::MVXDataControl
