// Description of the "shuffle" filter (Channels Shuffle).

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

namespace {

/// The eight source channels, "input1red" (0) to "input2alpha" (7), with
/// the item at `defaultValue` marked as the default.
Parameter::EnumItems channelItems(int defaultValue)
{
    // Local to the function because the table below is its sole user; the three texts are passed
    // on to appendEnumItem in this order.
    struct Source
    {
        const char* identifier;
        const char* label;
        const char* description;
    };
    // The order is the meaning: an item's place in this table is the number that defaultValue is
    // compared with. Inserting or moving a row would shift the defaults that makeShuffle asks for,
    // so new sources belong at the end.
    static const Source sources[] = {
        {"input1red", "Input 1 Red Channel", "Input 1-red channel"},
        {"input1green", "Input 1 Green Channel", "Input 1-green channel"},
        {"input1blue", "Input 1 Blue Channel", "Input 1-blue channel"},
        {"input1alpha", "Input 1 Alpha Channel", "Input 1-alpha channel"},
        {"input2red", "Input 2 Red Channel", "Input 2-red channel"},
        {"input2green", "Input 2 Green Channel", "Input 2-green channel"},
        {"input2blue", "Input 2 Blue Channel", "Input 2-blue channel"},
        {"input2alpha", "Input 2 Alpha Channel", "Input 2-alpha channel"},
    };
    Parameter::EnumItems items;
    int position = 0;
    // Counts along with the table and flags the one row that matches. For channelItems(2), rows 0
    // and 1 get 0, row 2, "input1blue", gets DEFAULT_ITEM, and the remaining five get 0. A value
    // outside 0 to 7 would leave the list without a default.
    for (const Source& source : sources) {
        // The grown list is the return value, so it has to be assigned back or the item is lost.
        items = appendEnumItem(items, source.identifier, source.label, source.description,
                               position == defaultValue ? DEFAULT_ITEM : 0);
        ++position;
    }
    return items;
}

} // namespace

// Describes four selectors, one per output channel, each offering the same eight sources. The
// output is COLOR whatever the inputs are, since four separate channels are written.
std::shared_ptr<Filter> FilterBuilders::makeShuffle()
{
    auto filter = std::make_shared<Filter>(
        "shuffle", FILTER_SHUFFLE, Type::COLOR, "Channels Shuffle", "ChS",
        "Rearranges the color channels of one or two input images into the output image.");
    Filter::addCommonParameters(filter);

    auto set = makeMainSet("Channel shuffle specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x20, "Input 1",
                                    "Primary input image"));
    // Differs from input1 in its flag word. The default selectors below do not draw on this input,
    // which matches a filter that works with one or two images.
    set->addParameter(new Parameter("input2", Type::IMAGE_TYPES, true, 0x0, "Input 2",
                                    "Secondary input image"));
    // The four selectors start at sources 0, 1, 2 and 3, which are the red, green, blue and alpha
    // of input 1. An untouched node therefore maps input 1 straight through, and a channel changes
    // when its selector is moved, for example to 4 for the red of input 2.
    set->addParameter(new Parameter(
        "channelred", Type::INTEGER1, 0x400004, channelItems(0), "Red Channel",
        "Choose the source channel to be inserted into the output image's Red channel"));
    set->addParameter(new Parameter(
        "channelgreen", Type::INTEGER1, 0x400004, channelItems(1), "Green Channel",
        "Choose the source channel to be inserted into the output image's Green channel"));
    set->addParameter(new Parameter(
        "channelblue", Type::INTEGER1, 0x400004, channelItems(2), "Blue Channel",
        "Choose the source channel to be inserted into the output image's Blue channel"));
    set->addParameter(new Parameter(
        "channelalpha", Type::INTEGER1, 0x400004, channelItems(3), "Alpha Channel",
        "Choose the source channel to be inserted into the output image's Alpha channel"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
