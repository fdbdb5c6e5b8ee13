#pragma once

#include <memory>
#include <string>

namespace Ptv::MVXData::Desc {

struct Filter;
class FilterTable;
class ParametersSet;

/// The builders of the atomic filter descriptions and the registration of
/// their results. The filter registry `Filters` derives from this class, so
/// every builder is reached as `Filters::makeBlend()` and so on; define a
/// builder as `std::shared_ptr<Filter> FilterBuilders::makeBlend()`.
///
/// A builder reads no input and returns a new, complete filter description.
/// It creates the record, calls `Filter::addCommonParameters` at once (the
/// common set comes first), then adds its "__main__" set and any further
/// sets.
class FilterBuilders
{
public:
    static std::shared_ptr<Filter> makeGrayscaleConversion(); // "grayscaleconversion", 3
    static std::shared_ptr<Filter> makeUniform();             // "uniform", 7
    static std::shared_ptr<Filter> makeLevels();              // "levels", 16
    static std::shared_ptr<Filter> makeHsl();                 // "hsl", 15
    static std::shared_ptr<Filter> makeSharpen();             // "sharpen", 14
    static std::shared_ptr<Filter> makeDirectionalWarp();     // "directionalwarp", 13
    static std::shared_ptr<Filter> makeDirMotionBlur();       // "dirmotionblur", 12
    static std::shared_ptr<Filter> makeBlur();                // "blur", 11
    static std::shared_ptr<Filter> makeTransformation();      // "transformation", 2
    static std::shared_ptr<Filter> makeMotionBlur();          // "motionblur", 10 (unlisted)
    static std::shared_ptr<Filter> makeEmboss();              // "emboss", 9
    static std::shared_ptr<Filter> makeWarp();                // "warp", 8
    static std::shared_ptr<Filter> makeShuffle();             // "shuffle", 4
    static std::shared_ptr<Filter> makeBlend();               // "blend", 1
    static std::shared_ptr<Filter> makeBitmap();              // "bitmap", 17
    static std::shared_ptr<Filter> makeGradientMap();         // "gradient", 0
    static std::shared_ptr<Filter> makeDynGradient();         // "dyngradient", 21
    static std::shared_ptr<Filter> makeText();                // "text", 18
    static std::shared_ptr<Filter> makeSvg();                 // "svg", 6
    static std::shared_ptr<Filter> makeFxMaps();              // "fxmaps", 5
    static std::shared_ptr<Filter> makeNormal();              // "normal", 19
    static std::shared_ptr<Filter> makePixelProcessor();      // "pixelprocessor", 22
    static std::shared_ptr<Filter> makeDistance();            // "distance", 23
    static std::shared_ptr<Filter> makeCurve();               // "curve", 24
    static std::shared_ptr<Filter> makeValueProcessor();      // "valueprocessor", 25
    static std::shared_ptr<Filter> makePassthrough();         // "passthrough", 26

    /// One key of a curve of the "curve" filter: a set of kind 2 ("curve_key")
    /// whose labels and help texts name `channel`.
    static std::shared_ptr<ParametersSet> makeCurveKeyParameters(const std::string& identifier,
                                                                 const std::string& label,
                                                                 const std::string& channel);

    /// Calls every builder once, in the order above, and registers each
    /// result with `Filters::registerFilter` into the complete and the
    /// listed table.
    static void registerAll(FilterTable& complete, FilterTable& listed);
};

} // namespace Ptv::MVXData::Desc
