// Description of the "text" filter: a text string rendered with a font.

#include <QObject>

#include "data/Vec.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"
#include "mvxdata/desc/filters/BuilderSupport.h"
#include "mvxdata/desc/filters/FilterBuilders.h"

namespace Ptv::MVXData::Desc {

using Ptv::Data::Vec;
using namespace BuilderSupport;

// Describes a generator of rendered text. The property maps are prepared first, then the
// parameters are added to one main set in turn: the string and its font, the layout, and finally
// the two colours.
std::shared_ptr<Filter> FilterBuilders::makeText()
{
    auto filter = std::make_shared<Filter>(
        "text", FILTER_TEXT, Type::IMAGE_TYPES, 0x2000, "Text", "Txt",
        "Renders custom text in an image, using system fonts or font resources in the package.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    // Same pair as in makeSvg: edit the value as a colour, and show it in the properties although
    // it is also an input.
    const Properties backgroundMap = properties(
        {{"valueInterpretation", QStringLiteral("color")}, {"showInProperties", QStringLiteral("1")}});
    const Properties frontColorMap = properties({{"valueInterpretation", QStringLiteral("color")}});
    // The two labels name the components of the position vector here, not the states of a boolean
    // as in makeSharpen. The bounds run from -1.0 to 1.0, with the default (0, 0) at the middle.
    const Properties positionMap = properties({{"label0", QObject::tr("X")},
                                               {"label1", QObject::tr("Y")},
                                               {"min", QStringLiteral("-1.0")},
                                               {"max", QStringLiteral("1.0")}});
    // Picks an editor by its ID, whereas makeTransformation describes its own matrix22 by a matrix
    // interpretation. The two parameters share an identifier but not their properties.
    const Properties matrixMap = properties({{"editorID", QStringLiteral("transformation")}});
    // The font interpretation is what tells this string apart from ordinary text such as the text
    // parameter. disableFunction is set so that the font is not driven by a function.
    const Properties fontMap = properties(
        {{"valueInterpretation", QStringLiteral("font")}, {"disableFunction", QStringLiteral("1")}});

    auto set = makeMainSet("Text specific parameters");
    // Starts false, while the same switch starts true in makeUniform, makeSvg and
    // makePixelProcessor; code that handles colorswitch cannot assume one common default.
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, false, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    // Neither flags nor a default are given; the two strings after the type are the label and the
    // description.
    set->addParameter(new Parameter("text", Type::STRING, "Text",
                                    "The <b>Text</b> parameter determines the text description"));
    // The font resource's path, held as a string: consumers find it by its
    // identifier, not by the PATH type.
    set->addParameter(new Parameter("fontdata", Type::STRING, 0x2000004, "Font",
                                    "The <b>Font</b> resource used to render the <b>Text</b>",
                                    fontMap));
    set->addParameter(new Parameter(
        "fontsize", Type::FLOAT1, 0x80, Vec<float, 1>(0.25f), "Font Size",
        "The <b>Font Size</b> parameter sets the font size of the text in points"));

    // The list is grown item by item, each call returning the longer list. Center, the second of
    // the three, carries DEFAULT_ITEM, and the description below repeats that default in words, so
    // both have to change together.
    Parameter::EnumItems alignments;
    alignments = appendEnumItem(alignments, "left", "Left", "<i>No description</i>");
    alignments =
        appendEnumItem(alignments, "center", "Center", "<i>No description</i>", DEFAULT_ITEM);
    alignments = appendEnumItem(alignments, "right", "Right", "<i>No description</i>");
    // The list is moved into the parameter and must not be read after this call. The default
    // travels inside the list as a flag on its item, which is why no separate default value is
    // passed.
    set->addParameter(new Parameter(
        "alignment", Type::INTEGER1, DROPDOWN, std::move(alignments), "Alignment",
        "The <b>Alignment</b> parameter sets the text alignment as left, center (default), or "
        "right"));

    // The identity matrix, (1, 0) and (0, 1) in four floats, so the text is neither scaled nor
    // rotated until the matrix is edited.
    set->addParameter(new Parameter(
        "matrix22", Type::FLOAT4, Vec<float, 4>(1.0f, 0.0f, 0.0f, 1.0f), "Transformation",
        "The 2x2 <b>Transformation</b> matrix applied to the rendered text", matrixMap));
    set->addParameter(new Parameter(
        "position", Type::FLOAT2, 0x40, Vec<float, 2>(0.0f, 0.0f), "Position",
        "The <b>Position</b> parameter determines the position of the text in the output image",
        positionMap));
    // The one input: a background image, or a colour edited in place.
    set->addParameter(new Parameter(
        "background", Type::IMAGE_TYPES | Type::COLOR_OR_GRAYSCALE_VALUE, true, 0x23,
        Vec<float, 4>(0.0f, 0.0f, 0.0f, 1.0f), "Background",
        "The <b>Background</b> input/parameter sets the output image's background color",
        backgroundMap));
    // White, against the opaque black of the background, so text is visible with the defaults.
    // Having no input flag, this colour is a plain setting, unlike the background.
    set->addParameter(new Parameter(
        "frontcolor", Type::COLOR_OR_GRAYSCALE_VALUE, Vec<float, 4>(1.0f, 1.0f, 1.0f, 1.0f),
        "Font Color", "The <b>Font Color</b> parameter sets the color of the text",
        frontColorMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
