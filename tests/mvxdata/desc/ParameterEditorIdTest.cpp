/*
 * Checks which editor name getEditorId gives a parameter, judged by its properties, flags and
 * type. Each row of a table supplies the three for a fresh Parameter and the name expected for it.
 * An editorID property wins over the rest, while a recognised valueInterpretation or the flag
 * 0x400000 wins over the type. A null answer means no editor, which is kept apart from an empty
 * name.
 */
#include <gtest/gtest.h>

#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParameterEditorId.h"

using namespace Ptv::MVXData::Desc;

namespace {

struct EditorCase
{
    int type;
    int flags;
    Properties properties;
    QString expected; // null: no editor
};

} // namespace

TEST(ParameterEditorId, FirstRuleThatAppliesWins)
{
    // Types are matched whole: 2048 alone gives slider, but 2049 (2048 + 1) gives no editor.
    // Interpretations are case-sensitive, so "Angle" is passed over and type 1024 falls back to
    // slider.
    const EditorCase cases[] = {
        {256, 0, {{"editorID", QStringLiteral("color")}}, QStringLiteral("color")},
        {256, 0, {{"editorID", QStringLiteral("")}}, QStringLiteral("")},
        {256, 0x400000, {{"editorID", QStringLiteral("slider")}, {"valueInterpretation", QStringLiteral("enum")}},
         QStringLiteral("slider")},
        {1024, 0, {{"valueInterpretation", QStringLiteral("angle")}}, QStringLiteral("angle")},
        {1024, 0, {{"valueInterpretation", QStringLiteral("color")}}, QStringLiteral("color")},
        {16, 0, {{"valueInterpretation", QStringLiteral("enum")}}, QStringLiteral("dropdownlist")},
        {2048, 0, {{"valueInterpretation", QStringLiteral("matrix")}}, QStringLiteral("transformation")},
        {32, 0, {{"valueInterpretation", QStringLiteral("sizepow2")}}, QStringLiteral("sizepow2")},
        {0x4000, 0, {{"valueInterpretation", QStringLiteral("sampler")}}, QStringLiteral("text")},
        {0x4000, 0, {{"valueInterpretation", QStringLiteral("functor")}}, QStringLiteral("functionbutton")},
        {1024, 0, {{"valueInterpretation", QStringLiteral("font")}}, QStringLiteral("slider")},
        {1024, 0, {{"valueInterpretation", QStringLiteral("Angle")}}, QStringLiteral("slider")},
        {1024, 0, {{"valueInterpretation", QStringLiteral("")}}, QStringLiteral("slider")},
        {16, 0x400000, {}, QStringLiteral("dropdownlist")},
        {4, 0, {}, QStringLiteral("buttons")},
        {16, 0, {}, QStringLiteral("slider")},
        {128, 0, {}, QStringLiteral("slider")},
        {256, 0, {}, QStringLiteral("slider")},
        {2048, 0, {}, QStringLiteral("slider")},
        {0x4000, 0, {}, QStringLiteral("text")},
        {0x8000, 0, {}, QStringLiteral("text")},
        {1, 0, {}, QString()},
        {2, 0, {}, QString()},
        {2049, 0, {}, QString()},
        {0, 0, {}, QString()},
    };
    for (const EditorCase& c : cases) {
        Parameter parameter("p", c.type, c.flags, "P", "", c.properties);
        const QString editor = getEditorId(parameter);
        EXPECT_EQ(editor, c.expected) << c.type << " " << c.flags;
        // QString counts null and empty as equal, so only this check tells the empty editorID of
        // the second row from no editor.
        EXPECT_EQ(editor.isNull(), c.expected.isNull()) << c.type << " " << c.flags;
    }
}
