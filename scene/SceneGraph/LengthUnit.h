#pragma once

// Length units of scenes and stages, with their conversions.

namespace Ptv::SceneGraph {

/// A length unit; its factor is its length in millimetres.
enum class LengthUnit : unsigned
{
    Undefined = 0,
    Kilometer = 1,
    Meter = 2,
    Centimeter = 3,
    Millimeter = 4,
    Mile = 5,
    Yard = 6,
    Foot = 7,
    Inch = 8
};

enum class LengthUnitSystem : unsigned
{
    Undefined = 0,
    Metric = 1,
    Imperial = 2
};

/// The value times the unit's factor; `Undefined` (and any value outside
/// the table) leaves it unchanged.
double toMillimeters(double value, LengthUnit unit);
/// The value from one unit to another through millimetres. Equal units
/// leave it unchanged; an undefined source unit takes the value as
/// millimetres; an undefined target unit gives the value unconverted.
double convertLengthUnit(double value, LengthUnit from, LengthUnit to);
/// The unit whose metres per unit lies within 1e-6 of the value (1000, 1,
/// 0.01, 0.001, 1609.34, 0.9144, 0.3048, 0.0254 in this order);
/// `Undefined` when none does.
LengthUnit getLengthUnitFromMetersPerUnit(double metersPerUnit);
LengthUnitSystem getLengthUnitSystem(LengthUnit unit);
/// "km", "m", "cm", "mm", "mi", "yd", "ft", "in"; "" otherwise.
const char* getLengthUnitSymbol(LengthUnit unit);
/// Moves the value to larger units of its system while it reaches the next
/// unit's size (10 mm, 100 cm, 1000 m; 12 in, 3 ft, 1760 yd).
void normalizeLength(double& value, LengthUnit& unit);
/// Whether epsilon > |a - b|.
bool isNearlyEqual(double a, double b, double epsilon);

} // namespace Ptv::SceneGraph
