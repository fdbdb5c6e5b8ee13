/*
 * Picks the editor name of a parameter by trying an explicit property, the value interpretation,
 * the enumeration flag and the value type in that order, stopping at the first that gives an
 * answer.
 */
#include "mvxdata/desc/ParameterEditorId.h"

#include <utility>

#include "mvxdata/desc/Parameter.h"

namespace Ptv::MVXData::Desc {

namespace {

constexpr int kEnumerationFlag = 0x400000;

/// Editors of the value interpretations; null for the others.
QString editorOfInterpretation(const QString& interpretation)
{
    static const std::pair<const char*, const char*> editors[] = {
        {"angle", "angle"},          {"color", "color"},       {"enum", "dropdownlist"},
        {"matrix", "transformation"}, {"sizepow2", "sizepow2"}, {"sampler", "text"},
        {"functor", "functionbutton"},
    };
    for (const auto& [name, editor] : editors) {
        if (interpretation == QLatin1String(name))
            return QString::fromLatin1(editor);
    }
    return QString();
}

// Matches a single type bit: 16 gives a slider, while the mask 48 (16 | 32) equals no case and
// gives a null text.
QString editorOfType(int type)
{
    switch (type) {
    case 4:
        return QStringLiteral("buttons");
    case 16:
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048:
        return QStringLiteral("slider");
    case 0x4000:
    case 0x8000:
        return QStringLiteral("text");
    default:
        return QString();
    }
}

} // namespace

QString getEditorId(const Parameter& parameter)
{
    const auto editor = parameter.properties.find("editorID");
    // Tests for null rather than empty, so an empty but non-null text still counts as an explicit
    // choice.
    if (editor != parameter.properties.end() && !editor->second.isNull())
        return editor->second;
    const auto interpretation = parameter.properties.find("valueInterpretation");
    if (interpretation != parameter.properties.end() && !interpretation->second.isEmpty()) {
        const QString mapped = editorOfInterpretation(interpretation->second);
        // An interpretation outside the table does not end the search; the flag and the type still
        // get their turn.
        if (!mapped.isNull())
            return mapped;
    }
    if (parameter.flags & kEnumerationFlag)
        return QStringLiteral("dropdownlist");
    return editorOfType(parameter.type);
}

} // namespace Ptv::MVXData::Desc
