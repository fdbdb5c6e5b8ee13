// The built-in catalogue of function-node kinds, registered in a fixed
// order by the function registry's constructor.

#include <initializer_list>

#include <QCoreApplication>

#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/Type.h"

namespace Ptv::MVXData::Desc {

namespace {

// Builds an input list the way the catalogue does: one append per input.
Function::Inputs makeInputs(std::initializer_list<Function::Input> inputs)
{
    Function::Inputs list;
    for (const Function::Input& input : inputs)
        list = Function::appendInput(list, input);
    return list;
}

Properties valueInterpretation(const char* value)
{
    Properties properties;
    setProperty(properties, "valueInterpretation", QString::fromLatin1(value), true);
    return properties;
}

} // namespace

void Functions::addConstantsAndVectors()
{
    const Properties enumHint = valueInterpretation("enum");

    add(std::make_shared<Function>(
        "const_float1", FUNCTION_CONST_FLOAT1, Type::FLOAT1, Type::FLOAT1, "Constant", "Float",
        "The <b>Float</b> function defines a constant floating value"));
    add(std::make_shared<Function>(
        "const_float2", FUNCTION_CONST_FLOAT2, Type::FLOAT2, Type::FLOAT2, "Constant", "Float2",
        "The <b>Float2</b> function defines a constant two floating values vector"));
    add(std::make_shared<Function>(
        "const_float3", FUNCTION_CONST_FLOAT3, Type::FLOAT3, Type::FLOAT3, "Constant", "Float3",
        "The <b>Float3</b> function defines a constant three floating values vector"));
    add(std::make_shared<Function>(
        "const_float4", FUNCTION_CONST_FLOAT4, Type::FLOAT4, Type::FLOAT4, "Constant", "Float4",
        "The <b>Float4</b> function defines a constant four floating values vector"));
    add(std::make_shared<Function>(
        "const_int1", FUNCTION_CONST_INT1, Type::INTEGER1, Type::INTEGER1, "Constant", "Integer",
        "The <b>Integer</b> function defines a constant integer"));
    add(std::make_shared<Function>(
        "const_int2", FUNCTION_CONST_INT2, Type::INTEGER2, Type::INTEGER2, "Constant", "Integer2",
        "The <b>Integer2</b> function defines a constant two integers vector"));
    add(std::make_shared<Function>(
        "const_int3", FUNCTION_CONST_INT3, Type::INTEGER3, Type::INTEGER3, "Constant", "Integer3",
        "The <b>Integer3</b> function defines a constant three integers vector"));
    add(std::make_shared<Function>(
        "const_int4", FUNCTION_CONST_INT4, Type::INTEGER4, Type::INTEGER4, "Constant", "Integer4",
        "The <b>Integer4</b> function defines a constant four integers vector"));
    add(std::make_shared<Function>(
        "const_bool", FUNCTION_CONST_BOOL, Type::BOOLEAN, Type::BOOLEAN, "Constant", "Boolean",
        "The <b>Boolean</b> function defines a constant boolean"));
    add(std::make_shared<Function>(
        "const_string", FUNCTION_CONST_STRING, Type::STRING, Type::STRING, "Constant", "String",
        "The <b>Path</b> function defines a constant string"));
    add(std::make_shared<Function>(
        "vector2", FUNCTION_VECTOR2, Type::FLOAT2,
        makeInputs({{"componentsin", Type::FLOAT1, "In"},
                    {"componentslast", Type::FLOAT1, "Last"}}),
        "Vector", "Vector Float2",
        "The <b>Vector Float2</b> function casts two floating values in a vector with two "
        "coordinates"));
    add(std::make_shared<Function>(
        "vector3", FUNCTION_VECTOR3, Type::FLOAT3,
        makeInputs({{"componentsin", Type::FLOAT1 | Type::FLOAT2, "In"},
                    {"componentslast", Type::FLOAT1 | Type::FLOAT2, "Last"}}),
        "Vector", "Vector Float3",
        "The <b>Vector Float3</b> function casts two floating values into a vector with three "
        "coordinates"));
    add(std::make_shared<Function>(
        "vector4", FUNCTION_VECTOR4, Type::FLOAT4,
        makeInputs({{"componentsin", Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3, "In"},
                    {"componentslast", Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3, "Last"}}),
        "Vector", "Vector Float4",
        "The <b>Vector Float4</b> function casts two floating values into a vector with four "
        "coordinates"));
    add(std::make_shared<Function>(
        "swizzle1", FUNCTION_SWIZZLE1, Type::FLOAT1, Type::INTEGER1,
        makeInputs({{"vector", Type::FLOAT_TYPES, "Vector"}}), "Vector", "Swizzle Float1",
        "The <b>Swizzle Float1</b> function extracts a single specified coordinate from the "
        "input Vector",
        enumHint));
    add(std::make_shared<Function>(
        "swizzle2", FUNCTION_SWIZZLE2, Type::FLOAT2, Type::INTEGER2,
        makeInputs({{"vector", Type::FLOAT_TYPES, "Vector"}}), "Vector", "Swizzle Float2",
        "The <b>Swizzle Float2</b> function extracts two specified coordinates from the input "
        "Vector",
        enumHint));
    add(std::make_shared<Function>(
        "swizzle3", FUNCTION_SWIZZLE3, Type::FLOAT3, Type::INTEGER3,
        makeInputs({{"vector", Type::FLOAT_TYPES, "Vector"}}), "Vector", "Swizzle Float3",
        "The <b>Swizzle Float3</b> function extracts three specified coordinates from the "
        "input Vector",
        enumHint));
    add(std::make_shared<Function>(
        "swizzle4", FUNCTION_SWIZZLE4, Type::FLOAT4, Type::INTEGER4,
        makeInputs({{"vector", Type::FLOAT_TYPES, "Vector"}}), "Vector", "Swizzle Float4",
        "The <b>Swizzle Float4</b> function extracts four specified coordinates from the input "
        "Vector",
        enumHint));
    add(std::make_shared<Function>(
        "ivector2", FUNCTION_IVECTOR2, Type::INTEGER2,
        makeInputs({{"componentsin", Type::INTEGER1, "In"},
                    {"componentslast", Type::INTEGER1, "Last"}}),
        "Vector", "Vector Integer2",
        "The <b>Vector Integer2</b> function casts two integer values in a vector with two "
        "coordinates"));
    add(std::make_shared<Function>(
        "ivector3", FUNCTION_IVECTOR3, Type::INTEGER3,
        makeInputs({{"componentsin", Type::INTEGER1 | Type::INTEGER2, "In"},
                    {"componentslast", Type::INTEGER1 | Type::INTEGER2, "Last"}}),
        "Vector", "Vector Integer3",
        "The <b>Vector Integer3</b> function casts two integer values in a vector with three "
        "coordinates"));
    add(std::make_shared<Function>(
        "ivector4", FUNCTION_IVECTOR4, Type::INTEGER4,
        makeInputs({{"componentsin", Type::INTEGER1 | Type::INTEGER2 | Type::INTEGER3, "In"},
                    {"componentslast", Type::INTEGER1 | Type::INTEGER2 | Type::INTEGER3, "Last"}}),
        "Vector", "Vector Integer4",
        "The <b>Vector Integer4</b> function casts two integer values in a vector with four "
        "coordinates"));
    add(std::make_shared<Function>(
        "iswizzle1", FUNCTION_ISWIZZLE1, Type::INTEGER1, Type::INTEGER1,
        makeInputs({{"vector", Type::INTEGER_TYPES, "Vector"}}), "Vector", "Swizzle Integer1",
        "The <b>Swizzle Integer1</b> function extracts a single specified integer coordinate "
        "from the input Vector",
        enumHint));
    add(std::make_shared<Function>(
        "iswizzle2", FUNCTION_ISWIZZLE2, Type::INTEGER2, Type::INTEGER2,
        makeInputs({{"vector", Type::INTEGER_TYPES, "Vector"}}), "Vector", "Swizzle Integer2",
        "The <b>Swizzle Integer2</b> function extracts two specified integer coordinates from "
        "the input Vector",
        enumHint));
    add(std::make_shared<Function>(
        "iswizzle3", FUNCTION_ISWIZZLE3, Type::INTEGER3, Type::INTEGER3,
        makeInputs({{"vector", Type::INTEGER_TYPES, "Vector"}}), "Vector", "Swizzle Integer3",
        "The <b>Swizzle Integer3</b> function extracts three specified integer coordinates "
        "from the input Vector",
        enumHint));
    add(std::make_shared<Function>(
        "iswizzle4", FUNCTION_ISWIZZLE4, Type::INTEGER4, Type::INTEGER4,
        makeInputs({{"vector", Type::INTEGER_TYPES, "Vector"}}), "Vector", "Swizzle Integer4",
        "The <b>Swizzle Integer4</b> function extracts four specified integer coordinates from "
        "the input Vector",
        enumHint));
}

void Functions::addVariablesAndSamplers()
{
    const Properties samplerHint = valueInterpretation("sampler");

    add(std::make_shared<Function>(
        "set", FUNCTION_SET, Type::VARIABLE_TYPES, Type::TEMPLATE1, Type::STRING,
        makeInputs({{"value", Type::TEMPLATE1, "Value"}}), "Variables", "Set",
        "The <b>Set</b> node lets you assign a value to a <i>variable</i> with a custom name, "
        "and outputs the same value. If the variable does not exist, it is initialised. If it "
        "does, its value is updated."));
    add(std::make_shared<Function>(
        "get_float1", FUNCTION_GET_FLOAT1, Type::FLOAT1, Type::STRING, "Variables", "Get Float",
        "The <b>Get Float</b> function accesses a function's or graph's  floating value "
        "input(s)"));
    add(std::make_shared<Function>(
        "get_float2", FUNCTION_GET_FLOAT2, Type::FLOAT2, Type::STRING, "Variables", "Get Float2",
        "The <b>Get Float2</b> function accesses a function's or graph's two floating values "
        "vector input(s)"));
    add(std::make_shared<Function>(
        "get_float3", FUNCTION_GET_FLOAT3, Type::FLOAT3, Type::STRING, "Variables", "Get Float3",
        "The <b>Get Float3</b> function accesses a function's or graph's three floating values "
        "vector input(s)"));
    add(std::make_shared<Function>(
        "get_float4", FUNCTION_GET_FLOAT4, Type::FLOAT4, Type::STRING, "Variables", "Get Float4",
        "The <b>Get Float4</b> function accesses a function's or graph's four floating values "
        "vector input(s)"));
    add(std::make_shared<Function>(
        "get_integer1", FUNCTION_GET_INTEGER1, Type::INTEGER1, Type::STRING, "Variables",
        "Get Integer",
        "The <b>Get Integer</b> function accesses a function's or graph's integer input(s)"));
    add(std::make_shared<Function>(
        "get_integer2", FUNCTION_GET_INTEGER2, Type::INTEGER2, Type::STRING, "Variables",
        "Get Integer2",
        "The <b>Get Integer2</b> function accesses a function's or graph's two integers vector "
        "input(s)"));
    add(std::make_shared<Function>(
        "get_integer3", FUNCTION_GET_INTEGER3, Type::INTEGER3, Type::STRING, "Variables",
        "Get Integer3",
        "The <b>Get Integer3</b> function accesses a function's or graph's three integers "
        "vector input(s)"));
    add(std::make_shared<Function>(
        "get_integer4", FUNCTION_GET_INTEGER4, Type::INTEGER4, Type::STRING, "Variables",
        "Get Integer4",
        "The <b>Get Integer4</b> function accesses a function's or graph's four integers "
        "vector input(s)"));
    add(std::make_shared<Function>(
        "get_bool", FUNCTION_GET_BOOL, Type::BOOLEAN, Type::STRING, "Variables", "Get Boolean",
        "The <b>Get Boolean</b> function accesses a function's or graph's boolean input(s)"));
    add(std::make_shared<Function>(
        "get_string", FUNCTION_GET_STRING, Type::STRING, Type::STRING, "Variables", "Get String",
        "The <b>Get String</b> function accesses a function's or graph's string input(s)"));
    add(std::make_shared<Function>(
        "samplelum", FUNCTION_SAMPLELUM, Type::FLOAT1, Type::INTEGER2,
        makeInputs({{"pos", Type::FLOAT2, "Position"}}), "Samplers", "Sample Gray",
        "Returns the grayscale pixel value of input image.", samplerHint));
    add(std::make_shared<Function>(
        "samplecol", FUNCTION_SAMPLECOL, Type::FLOAT4, Type::INTEGER2,
        makeInputs({{"pos", Type::FLOAT2, "Position"}}), "Samplers", "Sample Color",
        "Returns the color pixel value of input image.", samplerHint));
}

void Functions::addCasts()
{
    add(std::make_shared<Function>(
        "tofloat", FUNCTION_TOFLOAT, Type::FLOAT1, makeInputs({{"value", Type::INTEGER1, "Value"}}),
        "Cast", "To Float", "The <b>To Float</b> function converts integer to floating value"));
    add(std::make_shared<Function>(
        "tofloat2", FUNCTION_TOFLOAT2, Type::FLOAT2,
        makeInputs({{"value", Type::INTEGER2, "Value"}}), "Cast", "To Float2",
        "The <b>To Float2</b> function converts two integer values to floating point values"));
    add(std::make_shared<Function>(
        "tofloat3", FUNCTION_TOFLOAT3, Type::FLOAT3,
        makeInputs({{"value", Type::INTEGER3, "Value"}}), "Cast", "To Float3",
        "The <b>To Float3</b> function converts three integer values to floating point values"));
    add(std::make_shared<Function>(
        "tofloat4", FUNCTION_TOFLOAT4, Type::FLOAT4,
        makeInputs({{"value", Type::INTEGER4, "Value"}}), "Cast", "To Float4",
        "The <b>To Float4</b> function converts four integer values to floating point values"));
    add(std::make_shared<Function>(
        "toint1", FUNCTION_TOINT1, Type::INTEGER1, makeInputs({{"value", Type::FLOAT1, "Value"}}),
        "Cast", "To Integer", "The <b>To Integer</b> function converts floating value to integer"));
    add(std::make_shared<Function>(
        "toint2", FUNCTION_TOINT2, Type::INTEGER2, makeInputs({{"value", Type::FLOAT2, "Value"}}),
        "Cast", "To Integer2",
        "The <b>To Integer2</b> function converts two floating values to integers "));
    add(std::make_shared<Function>(
        "toint3", FUNCTION_TOINT3, Type::INTEGER3, makeInputs({{"value", Type::FLOAT3, "Value"}}),
        "Cast", "To Integer3",
        "The <b>To Integer3</b> function converts three floating values to integers "));
    add(std::make_shared<Function>(
        "toint4", FUNCTION_TOINT4, Type::INTEGER4, makeInputs({{"value", Type::FLOAT4, "Value"}}),
        "Cast", "To Integer4",
        "The <b>To Integer4</b> function converts four floating values to integers "));
}

void Functions::addOperatorsAndMathematics()
{
    add(std::make_shared<Function>(
        "add", FUNCTION_ADD, Type::NUMERIC_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator", "Add",
        "The <b>Add</b> function adds two same type values: a+b"));
    add(std::make_shared<Function>(
        "sub", FUNCTION_SUB, Type::NUMERIC_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator",
        "Subtraction", "The <b>Subtraction</b> function substracts two same type values: a-b"));
    add(std::make_shared<Function>(
        "mul", FUNCTION_MUL, Type::NUMERIC_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator",
        "Multiplication",
        "The <b>Multiplication</b> function multiplies two same type values: a × b"));
    add(std::make_shared<Function>(
        "mulscalar", FUNCTION_MULSCALAR, Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4,
        Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "Vector"}, {"scalar", Type::FLOAT1, "Scale"}}),
        "Operator", "Scalar Multiplication",
        "The <b>Scalar Multiplication</b> function multiplies each component of the input "
        "<b>Vector</b> by the same scalar value <b>Scale</b>"));
    add(std::make_shared<Function>(
        "div", FUNCTION_DIV,
        Type::INTEGER1 | Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator",
        "Division", "The <b>Division</b> function divides two same type values: a/b"));
    add(std::make_shared<Function>(
        "neg", FUNCTION_NEG,
        Type::INTEGER1 | Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Operator", "Negation",
        "The <b>Negation</b> function returns the opposite value of its input: -X"));
    add(std::make_shared<Function>(
        "mod", FUNCTION_MOD,
        Type::INTEGER1 | Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "Divisor"}}), "Operator",
        "Modulo", "The <b>Modulo</b> function returns modulo of entry value: mod(a,divisor)"));
    add(std::make_shared<Function>(
        "dot", FUNCTION_DOT, Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::FLOAT1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator",
        "Dot Product",
        "The <b>Dot product</b> function returns dot product between two same type values: "
        "dot(a,b)"));
    add(std::make_shared<Function>(
        "cross", FUNCTION_CROSS, Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Operator",
        "Cross Product",
        "The <b>Cross Product</b> function returns cross product between two same type values: "
        "cross(a,b)",
        HIDDEN));
    add(std::make_shared<Function>(
        "and", FUNCTION_AND, Type::BOOLEAN,
        makeInputs({{"a", Type::BOOLEAN, "A"}, {"b", Type::BOOLEAN, "B"}}), "Logical", "And",
        "The <b>And</b> function returns true if the two boolean entries values are true: a&b"));
    add(std::make_shared<Function>(
        "or", FUNCTION_OR, Type::BOOLEAN,
        makeInputs({{"a", Type::BOOLEAN, "A"}, {"b", Type::BOOLEAN, "B"}}), "Logical", "Or",
        "The <b>Or</b> function returns true if one of the two boolean entries values are "
        "true: a|b"));
    add(std::make_shared<Function>(
        "not", FUNCTION_NOT, Type::BOOLEAN, makeInputs({{"a", Type::BOOLEAN, "A"}}), "Logical",
        "Not", "The <b>Not</b> function returns the negation boolean of entry: !x"));
    add(std::make_shared<Function>(
        "eq", FUNCTION_EQ, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Equal", "The <b>Equal</b> function returns true if entries values are equal: a=b"));
    add(std::make_shared<Function>(
        "noteq", FUNCTION_NOTEQ, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Not Equal",
        "The <b>Not Equal</b> function returns true if entries values are different: a ≠ b"));
    add(std::make_shared<Function>(
        "gt", FUNCTION_GT, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Greater",
        "The <b>Greater</b> function returns true if first entry is greater than second entry: "
        "a>b"));
    add(std::make_shared<Function>(
        "gteq", FUNCTION_GTEQ, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Greater or Equal",
        "The <b>Greater or Equal</b> function returns true if first entry is greater than "
        "second entry or equal: a ≥ b"));
    add(std::make_shared<Function>(
        "lr", FUNCTION_LR, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Lower",
        "The <b>Lower</b> function returns true if first entry is lower than second entry: a "
        "&lt b"));
    add(std::make_shared<Function>(
        "lreq", FUNCTION_LREQ, Type::INTEGER1 | Type::FLOAT1, Type::BOOLEAN,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Comparison",
        "Lower or Equal",
        "The <b>Lower or Equal</b> function returns true if first entry is lower than second "
        "entry or equal: a ≤ b"));
    add(std::make_shared<Function>(
        "abs", FUNCTION_ABS,
        Type::INTEGER1 | Type::FLOAT1 | Type::FLOAT2 | Type::FLOAT3 | Type::FLOAT4, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Absolute",
        "The <b>Absolute</b> function returns the absolute value of its input: abs(X)"));
    add(std::make_shared<Function>(
        "floor", FUNCTION_FLOOR, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Floor",
        "The <b>Floor</b> function rounds its input value down. It returns the largest integer "
        "value not greater than X: floor(X)"));
    add(std::make_shared<Function>(
        "ceil", FUNCTION_CEIL, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Ceil",
        "The <b>Ceil</b> function rounds its input value up. It returns the smallest integer "
        "value not less than X: ceil(X)"));
    add(std::make_shared<Function>(
        "cos", FUNCTION_COS, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Cosine",
        "The <b>Cosine</b> function returns the cosine value of its input value in radians: "
        "cos(X)"));
    add(std::make_shared<Function>(
        "sin", FUNCTION_SIN, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Sine",
        "The <b>Sine</b> function returns the sine value of its input value in radians: sin(X)"));
    add(std::make_shared<Function>(
        "tan", FUNCTION_TAN, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Tangent",
        "The <b>Tangent</b> function returns the tangent value of its input value in radians: "
        "tan(X)"));
    add(std::make_shared<Function>(
        "atan2", FUNCTION_ATAN2, Type::FLOAT1, makeInputs({{"a", Type::FLOAT2, "Vector"}}),
        "Function", "Arc Tangent 2",
        "The <b>Arc Tangent 2</b> function returns the angle in radians between the 2D vector "
        "<b>Vector</b> and the horizontal. (No need to switch x and y as in the usual atan2 "
        "function.)<br/>It is the reciprocal of the <b>Cartesian</b> function"));
    add(std::make_shared<Function>(
        "cartesian", FUNCTION_CARTESIAN, Type::FLOAT2,
        makeInputs({{"rho", Type::FLOAT1, "Length"}, {"theta", Type::FLOAT1, "Angle"}}), "Function",
        "Cartesian",
        "The <b>Cartesian</b> function converts polar coordinates to cartesian coordinates. "
        "(Polar coordinates are a distance from the origin and an angle in radians from the "
        "horizontal.)<br/>It is the reciprocal of the <b>Arc Tangent 2</b> function: "
        "<nobr>Length × Float2(cos(Angle), sin(Angle))</nobr>"));
    add(std::make_shared<Function>(
        "sqrt", FUNCTION_SQRT, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Square Root",
        "The <b>Square Root</b> function returns the square root of its input value: √X"));
    add(std::make_shared<Function>(
        "log", FUNCTION_LOG, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Logarithm",
        "The <b>Logarithm</b> function returns the natural logarithm of its input value: ln(X)"));
    add(std::make_shared<Function>(
        "exp", FUNCTION_EXP, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Exponential",
        "The <b>Exponential</b> function returns the exponential value of its input value: "
        "<i>e</i><sup>X</sup> (with <i>e</i> ≈ 2.7182818)"));
    add(std::make_shared<Function>(
        "log2", FUNCTION_LOG2, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "Logarithm base 2",
        "The <b>Log2</b> function returns the <nobr>base 2</nobr> logarithm of its input "
        "value: log2(X)"));
    add(std::make_shared<Function>(
        "pow2", FUNCTION_POW2, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}}), "Function", "2Pow",
        "The <b>2Pow</b> function returns 2 to the power of its input value: 2<sup>X</sup>"));
    add(std::make_shared<Function>(
        "pow", FUNCTION_POW, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "X"}, {"b", Type::TEMPLATE1, "Y"}}), "Function", "Pow",
        "The <b>Pow</b> function returns the first input raised to the power of the second "
        "input: X<sup>Y</sup>"));
    add(std::make_shared<Function>(
        "lerp", FUNCTION_LERP, Type::FLOAT_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"},
                    {"b", Type::TEMPLATE1, "B"},
                    {"x", Type::FLOAT1, "X"}}),
        "Function", "Linear Interpolation",
        "The <b>Linear Interpolation</b> function returns the linear interpolation between two "
        "values in function of a floating value: (1-x)a+x × b"));
    add(std::make_shared<Function>(
        "min", FUNCTION_MIN, Type::NUMERIC_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Function",
        "Minimum",
        "The <b>Minimum</b> function returns minimum value of entries values: min(a,b)"));
    add(std::make_shared<Function>(
        "max", FUNCTION_MAX, Type::NUMERIC_TYPES, Type::TEMPLATE1,
        makeInputs({{"a", Type::TEMPLATE1, "A"}, {"b", Type::TEMPLATE1, "B"}}), "Function",
        "Maximum",
        "The <b>Maximum</b> function returns maximum value of entries values: max(a,b)"));
    add(std::make_shared<Function>(
        "rand", FUNCTION_RAND, Type::FLOAT1, makeInputs({{"a", Type::FLOAT1, "X"}}), "Function",
        "Random",
        "The <b>Random</b> function generates a random value between 0 and the input value "
        "<b>X</b>"));
}

void Functions::addControlAndGraphLevel()
{
    const Properties whileHint = valueInterpretation("while");
    // The label and help text of the dot node are stored translated.
    const std::string dotLabel =
        QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Dot").toStdString();
    const std::string dotDescription =
        QCoreApplication::translate(
            "Ptv::MVXData::Desc::Filters",
            "The <b>Dot</b> node lets you <i>reroute</i> connections between nodes. Rerouted "
            "connections can be hidden by using Dot nodes as portals.<br><br>Note: this node "
            "is a layout tool only and has no impact on the result of the graph.")
            .toStdString();

    add(std::make_shared<Function>(
        "sequence", FUNCTION_SEQUENCE, Type::NON_IMAGE_TYPES, Type::TEMPLATE1,
        makeInputs({{"seqin", Type::NON_IMAGE_TYPES, "In"}, {"seqlast", Type::TEMPLATE1, "Last"}}),
        "Control", "Sequence",
        "The <b>Sequence</b> node ensures a portion of a Vessium function graph (<b>In</b>) is "
        "computed <i>before</i> another portion (<b>Last</b>). The node then outputs the "
        "<b>Last</b> value."));
    add(std::make_shared<Function>(
        "ifelse", FUNCTION_IFELSE, Type::NON_IMAGE_TYPES, Type::TEMPLATE1,
        makeInputs({{"condition", Type::BOOLEAN, "Condition"},
                    {"ifpath", Type::TEMPLATE1, "If"},
                    {"elsepath", Type::TEMPLATE1, "Else"}}),
        "Control", "If...Else",
        "The <b>If...Else</b> function returns the second value if the boolean entry is true "
        "else returns the third entry"));
    add(std::make_shared<Function>(
        "if", FUNCTION_IF, Type::VOID,
        makeInputs({{"condition", Type::BOOLEAN, "Condition"},
                    {"ifpath", Type::NON_IMAGE_TYPES, "If"}}),
        "Control", "If",
        "The <b>If</b> function returns the second value if the boolean entry is true else "
        "returns false",
        HIDDEN));
    add(std::make_shared<Function>(
        "while", FUNCTION_WHILE, Type::NON_IMAGE_TYPES, Type::TEMPLATE1, Type::INTEGER1,
        makeInputs({{"init", Type::NON_IMAGE_TYPES, "Init"},
                    {"cond", Type::BOOLEAN, "Exit Cond."},
                    {"loop", Type::TEMPLATE1, "Loop Body"}}),
        "Control", "While Loop",
        "The <b>While Loop</b> node will execute the <b>Init</b> branch once, \t\t\tthen "
        "iterate over the <b>Exit Cond.</b> and <b>Loop Body</b> branches until the <b>Exit "
        "Cond.</b> \t\t\tbranch returns true<br>Nodes connected to the <b>Exit Cond.</b> and "
        "<b>Loop Body</b> branches <b>cannot</b> \t\t\tbe connected to other branches of the "
        "graph.<br>Loops have an implicit maximum number of iterations which \t\t\tcan be "
        "disabled by setting it to -1.",
        whileHint));
    add(std::make_shared<Function>(
        "instance", FUNCTION_INSTANCE, Type::NON_IMAGE_TYPES, Type::PATH,
        makeInputs({{"entries", Type::VARIABLE_TYPES}}), "Instance",
        "The <b>Instance</b> function uses a function graph as an instance of this graph"));
    add(std::make_shared<Function>(
        "passthrough", FUNCTION_PASSTHROUGH, Type::NON_IMAGE_TYPES, Type::TEMPLATE1,
        makeInputs({{"input", Type::TEMPLATE1, "Input"}}), std::string(), dotLabel,
        dotDescription));
}

} // namespace Ptv::MVXData::Desc
