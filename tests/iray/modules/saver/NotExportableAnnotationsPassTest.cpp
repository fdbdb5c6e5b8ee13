// The module saver's pass that restores the annotations it could not
// export, and imports their modules, on line fixtures without the renderer.
#include "iray/modules/saver/PostProcessPasses.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeString.h"

#include <gtest/gtest.h>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

namespace {

// Builds the text the pass looks for: the annotation in base64 behind "BA_", as the string
// argument of ::anno::unused. In that form the quotes and commas of the annotation cannot be
// confused with those of the line around it.
std::string marker(const std::string& annotation)
{
    return "::anno::unused(\"BA_" + toBase64(annotation) + "\")";
}

} // namespace

TEST(NotExportableAnnotationsPass, RestoresMarkersAndImportsTheirModulesAfterTheVersionLine)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    EXPECT_EQ(pass->name(), "NotExportableAnnotations");
    const Lines input = {
        "mdl 1.7;",
        "import ::anno::*;",
        "export material m()",
        "[[",
        "\t" + marker("::ptv::base::annotations::visible_by_default(true)") + ",",
        "\t" + marker("::ptv::base::annotations::sampler_usage(\"a\",\"b\")"),
        "\t" + marker("::other::tag(::third::T(1))"),
        "]]",
        "= material();",
    };
    const auto output = pass->run("unused.mdl", input);
    // The imports come out in the reverse of the order in which their modules first appear:
    // ::ptv::base::annotations, used twice but imported once, stands last of the new ones, and
    // ::third, named only inside an argument, stands first. The import already in the file stays
    // below them, and the comma after the first marker is kept.
    const Lines expected = {
        "mdl 1.7;",
        "",
        "import ::third::*;",
        "import ::other::*;",
        "import ::ptv::base::annotations::*;",
        "import ::anno::*;",
        "export material m()",
        "[[",
        "\t::ptv::base::annotations::visible_by_default(true),",
        "\t::ptv::base::annotations::sampler_usage(\"a\",\"b\")",
        "\t::other::tag(::third::T(1))",
        "]]",
        "= material();",
    };
    EXPECT_EQ(output, expected);
    // The input list is left as it was.
    EXPECT_EQ(input[4], "\t" + marker("::ptv::base::annotations::visible_by_default(true)") + ",");
}

TEST(NotExportableAnnotationsPass, DropsBrokenMarkerLinesAndDecodesEachMarkerOfALine)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    const std::string first = "::ptv::a::x(1)";
    const std::string second = "::ptv::b::y(\"t\")";
    const Lines input = {
        "mdl 1.6;",
        "[[ ::anno::unused(\"BA_\") ]]",
        "[[ ::anno::unused(\"BA_abc ]]",
        "[[ " + marker(first) + ", " + marker(second) + ", ::anno::description(\"d\") ]]",
    };
    // The empty marker and the unterminated one each take their whole line with them, brackets
    // included. On the last line both markers are decoded, while ::anno::description stays as
    // written and brings no import.
    const Lines expected = {
        "mdl 1.6;",
        "",
        "import ::ptv::b::*;",
        "import ::ptv::a::*;",
        "[[ " + first + ", " + second + ", ::anno::description(\"d\") ]]",
    };
    EXPECT_EQ(pass->run("m.mdl", input), expected);
}

TEST(NotExportableAnnotationsPass, ImportsFollowAVersionLineBelowALeadingComment)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    const Lines input = {"// generated", "mdl 1.7;", "export float f() [[ " + marker("::ptv::a::x()") + " ]] = 0.0;"};
    // The version line is searched for, not taken to be the first: here it is the second line, and
    // the blank line and the import go in after it.
    const Lines expected = {"// generated", "mdl 1.7;", "", "import ::ptv::a::*;",
                            "export float f() [[ ::ptv::a::x() ]] = 0.0;"};
    EXPECT_EQ(pass->run("m.mdl", input), expected);
    // Without a version line the imports follow the first line.
    EXPECT_EQ(pass->run("m.mdl", {"a", marker("::ptv::a::x()")}),
              (Lines{"a", "", "import ::ptv::a::*;", "::ptv::a::x()"}));
}

TEST(NotExportableAnnotationsPass, WrappedAnnotationsComeBackThroughThePass)
{
    AnnotationRecord refused;
    refused.name = "mdl::ptv::base::annotations::label(string)";
    refused.arguments.push_back({"s", MDLString::create(MDLTypeString::create(), "a \"b\"")});
    AnnotationRecord accepted;
    accepted.name = "mdl::anno::hidden()";
    // The refused annotation turns into an ::anno::unused whose single argument carries its text,
    // while the accepted one passes unchanged; the order of the two is kept.
    const auto wrapped = MDLModuleSaver::wrapNotExportableAnnotations(nullptr, {accepted, refused});
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].name, "mdl::anno::hidden()");
    EXPECT_EQ(wrapped[1].name, "mdl::anno::unused(string)");
    ASSERT_EQ(wrapped[1].arguments.size(), 1u);
    EXPECT_EQ(wrapped[1].arguments[0].name, "description");
    const std::string text = MDLModuleSaver::annotationToMDLText(wrapped[1]);
    const auto restored = SaverPasses::makeNotExportableAnnotations()->run("m.mdl", {"mdl 1.7;", text});
    // On the way the name loses its mdl prefix and its parameter types, and the quotes inside the
    // argument come back escaped, as MDL source needs them.
    EXPECT_EQ(restored,
              (Lines{"mdl 1.7;", "", "import ::ptv::base::annotations::*;",
                     "::ptv::base::annotations::label(\"a \\\"b\\\"\")"}));
}
