// Description of the "curve" filter and of the key records of its five
// curves.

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

/// `pattern` with its "%1" replaced by `channel`.
std::string withChannel(const char* pattern, const std::string& channel)
{
    return QString::fromUtf8(pattern).arg(QString::fromUtf8(channel)).toStdString();
}

} // namespace

std::shared_ptr<ParametersSet> FilterBuilders::makeCurveKeyParameters(const std::string& identifier,
                                                                      const std::string& label,
                                                                      const std::string& channel)
{
    auto set = std::make_shared<ParametersSet>(2, identifier, label, std::string(), 0, "curve_key");
    set->addParameter(new Parameter("position", Type::FLOAT2, 0x4,
                                    withChannel("%1 Position", channel),
                                    withChannel("%1 position", channel)));
    set->addParameter(new Parameter("isLocked", Type::BOOLEAN, 0x4, true,
                                    withChannel("%1 Locked", channel),
                                    withChannel("%1 locked", channel)));
    set->addParameter(new Parameter("left", Type::FLOAT2, 0x4,
                                    withChannel("%1 Left Tangent Handle", channel),
                                    withChannel("%1 left tangent handle", channel)));
    set->addParameter(new Parameter("isLeftBroken", Type::BOOLEAN, 0x4, false,
                                    withChannel("%1 Left Broken", channel),
                                    withChannel("%1 left broken", channel)));
    set->addParameter(new Parameter("right", Type::FLOAT2, 0x4,
                                    withChannel("%1 Right Tangent Handle", channel),
                                    withChannel("%1 right tangent handle", channel)));
    set->addParameter(new Parameter("isRightBroken", Type::BOOLEAN, 0x4, false,
                                    withChannel("%1 Right Broken", channel),
                                    withChannel("%1 right broken", channel)));
    return set;
}

std::shared_ptr<Filter> FilterBuilders::makeCurve()
{
    auto filter = std::make_shared<Filter>("curve", FILTER_CURVE, Type::IMAGE_TYPES, 0x1000,
                                           "Curve", "Cur",
                                           "Remaps the values in an image using a custom curve.");
    Filter::addCommonParameters(filter);

    const Properties addressingMap = addressingProperties();
    const Properties exposeMap = properties({{"label0", QObject::tr("Apply curve")},
                                             {"label1", QObject::tr("Expose curve")},
                                             {"disableFunction", QStringLiteral("1")},
                                             {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Curve specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "exposecurve", Type::BOOLEAN, 0x4, false, "Apply / Expose curve",
        "The <b>Apply / Expose curve</b> parameter allows to copy the user curve to the output "
        "instead of applying it to the input image",
        exposeMap));
    set->addParameter(new Parameter(
        "addressingrepeat", Type::BOOLEAN, 0x4, false, "Curve Addressing",
        "This parameter determines how out of 0..1 range <b>HDR</b> pixels of the input are "
        "handled: clamped or fold up to 0..1.",
        addressingMap));
    filter->addParametersSet(set);

    filter->addParametersSet(makeCurveKeyParameters("curveluminance", "Curve luminance", "Luminance"));
    filter->addParametersSet(makeCurveKeyParameters("curvered", "Curve red", "Red"));
    filter->addParametersSet(makeCurveKeyParameters("curvegreen", "Curve Green", "Green"));
    filter->addParametersSet(makeCurveKeyParameters("curveblue", "Curve blue", "Blue"));
    filter->addParametersSet(makeCurveKeyParameters("curvealpha", "Curve Alpha", "Alpha"));
    return filter;
}

} // namespace Ptv::MVXData::Desc
