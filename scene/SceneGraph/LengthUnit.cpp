/*
 * Converts lengths between units and recognises, names and normalises units from one constant
 * table. Conversions go through millimetres, while recognition compares the separate
 * metres-per-unit column. The functions keep no state, and units outside the table are tolerated
 * everywhere.
 */
#include "scene/SceneGraph/LengthUnit.h"

#include <cmath>

namespace Ptv::SceneGraph {

namespace {

struct LengthUnitRecord
{
    double millimeters;
    double metersPerUnit;
    const char* symbol;
};

/// Units 1 to 8, in enumeration order.
constexpr LengthUnitRecord lengthUnitRecords[] = {
    {1000000.0, 1000.0, "km"}, {1000.0, 1.0, "m"},       {10.0, 0.01, "cm"},    {1.0, 0.001, "mm"},
    {1609344.0, 1609.34, "mi"}, {914.4, 0.9144, "yd"}, {304.8, 0.3048, "ft"}, {25.4, 0.0254, "in"},
};

const LengthUnitRecord* lengthUnitRecord(LengthUnit unit)
{
    const auto index = static_cast<unsigned>(unit);
    // The table starts at unit 1, hence the index less one; 0 and values above 8 give null, which
    // callers must check.
    return index >= 1 && index <= 8 ? &lengthUnitRecords[index - 1] : nullptr;
}

} // namespace

double toMillimeters(double value, LengthUnit unit)
{
    const LengthUnitRecord* record = lengthUnitRecord(unit);
    return record ? value * record->millimeters : value;
}

double convertLengthUnit(double value, LengthUnit from, LengthUnit to)
{
    if (from == to)
        return value;
    // For example, 5 km become 5,000,000 mm, and divided by 1000 for metres give 5000.
    const double millimeters = toMillimeters(value, from);
    const LengthUnitRecord* target = lengthUnitRecord(to);
    // Returns the original value here, not the millimetres already worked out.
    if (!target)
        return value;
    return to == LengthUnit::Millimeter ? millimeters : millimeters / target->millimeters;
}

LengthUnit getLengthUnitFromMetersPerUnit(double metersPerUnit)
{
    for (unsigned i = 0; i < 8; ++i) {
        // The tolerance absorbs single-precision rounding: 0.01f widened to double still gives
        // Centimeter.
        if (std::abs(metersPerUnit - lengthUnitRecords[i].metersPerUnit) < 1e-6)
            return static_cast<LengthUnit>(i + 1);
    }
    return LengthUnit::Undefined;
}

LengthUnitSystem getLengthUnitSystem(LengthUnit unit)
{
    const auto index = static_cast<unsigned>(unit);
    if (index >= 1 && index <= 4)
        return LengthUnitSystem::Metric;
    if (index >= 5 && index <= 8)
        return LengthUnitSystem::Imperial;
    return LengthUnitSystem::Undefined;
}

const char* getLengthUnitSymbol(LengthUnit unit)
{
    const LengthUnitRecord* record = lengthUnitRecord(unit);
    return record ? record->symbol : "";
}

void normalizeLength(double& value, LengthUnit& unit)
{
    struct Step
    {
        LengthUnit from;
        double size;
        LengthUnit to;
    };
    static constexpr Step steps[] = {
        {LengthUnit::Millimeter, 10.0, LengthUnit::Centimeter}, {LengthUnit::Centimeter, 100.0, LengthUnit::Meter},
        {LengthUnit::Meter, 1000.0, LengthUnit::Kilometer},     {LengthUnit::Inch, 12.0, LengthUnit::Foot},
        {LengthUnit::Foot, 3.0, LengthUnit::Yard},              {LengthUnit::Yard, 1760.0, LengthUnit::Mile},
    };
    // One pass is enough because each system's steps run from small to large: 250000 mm become
    // 25000 cm, then 250 m, and stop below 1000. Negative values never reach a step's size and
    // stay as they are.
    for (const Step& step : steps) {
        if (unit == step.from && value >= step.size) {
            value /= step.size;
            unit = step.to;
        }
    }
}

bool isNearlyEqual(double a, double b, double epsilon)
{
    // The comparison is strict: a difference equal to epsilon, or a NaN, gives false.
    return epsilon > std::abs(a - b);
}

} // namespace Ptv::SceneGraph
