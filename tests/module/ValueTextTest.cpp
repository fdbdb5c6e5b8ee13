/*
 * Checks the text form of module values in both directions: writing a value to typed text such as
 * "float3(1,2.5,-3)", and reading such text back into a value. Most tests walk a table of literal
 * cases and compare both the result and the ok flag, because an empty text or an empty value can
 * also be a success. The writer tests fix the exact text and which texts are reported as not
 * reading back. The parser tests fix what each text yields, with or without a given type, and what
 * is refused. The closing tests join both sides by parsing, writing and parsing again, and by
 * repeating this under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/MetaProviderRegistry.h"
#include "module/Plugin.h"
#include "module/PluginDesc.h"
#include "module/StructDesc.h"
#include "module/ValueParser.h"
#include "module/ValueWriter.h"
#include "tests/module/NumericLocale.h"

namespace {

using namespace Ptv::Module;

// The value's type follows from the C++ type of the argument, so literal suffixes matter in the
// tables: make(0.1f) is written as "float(0.100000001)", make(0.1) as
// "double(0.100000000000000006)".
template <typename T>
Value make(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

// Takes the Type from the caller instead of deriving it from the payload, which lets a case carry
// a modifier: the uniform type with 0.5f is written as "uniform float(0.5)".
Value withType(Type type, float value)
{
    return Value(std::make_unique<Value::DataT<float>>(std::move(type), value));
}

// The gap between 1 and 3 keeps item value and item index apart: value 3 sits at index 2. Each
// call builds a new description, so a test that compares types keeps one result and reuses it.
std::shared_ptr<EnumDesc> modeDesc()
{
    auto desc = std::make_shared<EnumDesc>("Mode");
    desc->addItem("off", 0);
    desc->addItem("on", 1);
    desc->addItem("three", 3);
    return desc;
}

/// struct Params {a: int, b: float}
Type paramsType()
{
    // Neither member has a default value of its own, so a default struct gets int(0) and float(0)
    // here.
    auto desc = std::make_shared<StructDesc>("Params");
    desc->addMember(std::make_shared<StructDesc::Member>("a", Type(Type::KindInt), nullptr));
    desc->addMember(std::make_shared<StructDesc::Member>("b", Type(Type::KindFloat), nullptr));
    return Type::makeStruct(desc);
}

/// struct S {a: float, b: int}, b with a default of 7.
Type sType()
{
    auto desc = std::make_shared<StructDesc>("S");
    desc->addMember(std::make_shared<StructDesc::Member>("a", Type(Type::KindFloat), nullptr));
    // The default is a Value shared with the description. The Structs test relies on this to show
    // that reading a struct does not write through to it.
    desc->addMember(
        std::make_shared<StructDesc::Member>("b", Type(Type::KindInt), std::make_shared<Value>(make(7))));
    return Type::makeStruct(desc);
}

// Rows come first, as in the text: one row and two columns give "matrix<float>[1][2]".
Type matrixType(Type element, std::uint64_t rows, std::uint64_t columns)
{
    return Type::makeMatrix(std::make_shared<MatrixDesc>(std::move(element), rows, columns));
}

// Gives null when the value holds no struct, when the name is not found, or when the member has no
// value. The pointer is borrowed from the struct, so a result taken from a temporary value may be
// used only within the same full expression.
const Value* member(const Value& value, const char* name)
{
    const Struct* payload = value.get<Struct>();
    const auto found = payload ? payload->getMember(name) : nullptr;
    return found ? found->value.get() : nullptr;
}

// A plug-in whose text is known, so that the written form "Plugin(instance)" can be compared. It
// has no description to offer.
class TestPlugin : public Plugin
{
public:
    std::shared_ptr<PluginDesc> getPluginDesc() const override { return nullptr; }
    std::string toString() const override { return "instance"; }
};

// Fixes the exact text for each kind of value and expects ok to be true for all of the table,
// including the rows whose text is empty.
TEST(ModuleValueWriterTest, TypedTexts)
{
    const auto mode = modeDesc();
    // Starting from the default puts both members in place. setStructMember reports whether it
    // took the value, and a refusal stops the test before the table uses params.
    Value params = Value::createDefault(paramsType());
    ASSERT_TRUE(params.setStructMember("a", make(1)));
    ASSERT_TRUE(params.setStructMember("b", make(2.0f)));
    auto bare = std::make_shared<StructDesc>("Bare");
    bare->addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindInt), nullptr));
    // A member of no type and without a default has no value at all, and is written as its bare
    // name: "struct{Bare}(x=int(0),c)". A member that holds an empty Value is written as "e="
    // instead, as the next test shows.
    bare->addMember(std::make_shared<StructDesc::Member>("c", Type(), nullptr));
    Value generic = Value::createDefault(matrixType(Type(Type::KindFloat), 2, 2));
    // The cells lie in one flat vector, so indices 0 and 3 are the diagonal of the 2x2 matrix.
    // Cells 1 and 2 keep their default and are written as float(0).
    generic.get<Matrix>()->getValues()[0] = make(1.0f);
    generic.get<Matrix>()->getValues()[3] = make(1.0f);
    // This value is written with ten digits where 0.3f gets nine. Nine digits would round it up to
    // 3.40282347e+38, a decimal above the largest float.
    const float largest = std::numeric_limits<float>::max();

    // A spot colour drops its "identifier|name|" part only when the identifier is 0 and the name
    // is empty: (0, "") gives "SpotColor(1,0.5,0)", while (0, "Ink") gives
    // "SpotColor(0|Ink|1,0.5,0)". Elements of scalar lists are written bare, as in
    // "list<float>[2](1.5,2)", but vector elements and those of an untyped list carry their own
    // type text.
    const struct
    {
        Value value;
        // Serves both as the expected text and as the label of a failing row.
        const char* text;
    } cases[] = {
        {make(1.0f), "float(1)"},
        {make(false), "bool(false)"},
        {make(0.3f), "float(0.300000012)"},
        {make(0.1f), "float(0.100000001)"},
        {make(largest), "float(3.402823466e+38)"},
        {make(0.1), "double(0.100000000000000006)"},
        {make(-5), "int(-5)"},
        {make(std::numeric_limits<int>::min()), "int(-2147483648)"},
        {make(4294967295u), "uint(4294967295)"},
        {withType(Type(Type::KindFloat, Type::ModifierUniform), 0.5f), "uniform float(0.5)"},
        {make(std::array<bool, 3>{true, false, true}), "bool3(true,false,true)"},
        {make(std::array<float, 3>{1, 2.5f, -3}), "float3(1,2.5,-3)"},
        {make(ColorRGBA(1, 0.5f, 0.25f, 1)), "ColorRGBA(1,0.5,0.25,1)"},
        {make(ColorRGB(1, 0.5f, 0)), "ColorRGB(1,0.5,0)"},
        {make(SpotColor(7, "Red", ColorRGB(1, 0, 0))), "SpotColor(7|Red|1,0,0)"},
        {make(SpotColor(0, "", ColorRGB(1, 0.5f, 0))), "SpotColor(1,0.5,0)"},
        {make(SpotColor(0, "Ink", ColorRGB(1, 0.5f, 0))), "SpotColor(0|Ink|1,0.5,0)"},
        {make(Matrix3f()), "Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1))"},
        {make(Matrix4d(std::array<double, 4>{1, 2, 3, 0.5})),
         "Matrix4d(double4(1,2,3,0.5),double4(1,2,3,0.5),double4(1,2,3,0.5),double4(1,2,3,0.5))"},
        {make(Transform()), "Transform(Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(0,0,0))"},
        {make(std::string("abc")), "string(\"abc\")"},
        {make(std::string("a\"b")), "string(\"a\"b\")"},
        {Value::createDefault(Type(Type::KindVoid)), "void(void)"},
        {Value::createDefault(Type(Type::KindPlugin)), "Plugin()"},
        {Value::makePluginValue(nullptr), ""},
        {Value::DataT<std::vector<std::array<float, 2>>>::create({{1, 2}, {3, 4}},
                                                                 Type::makeList(Type(Type::KindFloat2), 2)),
         "list<float2>[2](float2(1,2),float2(3,4))"},
        {Value::DataT<std::vector<float>>::create({1.5f, 2}, Type::makeList(Type(Type::KindFloat), 2)),
         "list<float>[2](1.5,2)"},
        {Value::createDefault(Type::makeList(Type(Type::KindFloat), 0)), "list<float>[0]()"},
        {Value(Value::makeListData(Type::makeList(Type(Type::KindBool), 2), true)), "list<bool>[2](true,true)"},
        {Value::DataT<std::vector<std::string>>::create({"a", "b,c"}, Type::makeList(Type(Type::KindString), 2)),
         "list<string>[2](\"a\",\"b,c\")"},
        {Value::DataT<std::vector<Value>>::create({make(1), make(std::string("x"))}, Type::makeList(Type(), 2)),
         "list[2](int(1),string(\"x\"))"},
        {Value::fromEnum(Enum(mode, 3)), "enum{Mode}(3)"},
        {params, "struct{Params}(a=int(1),b=float(2))"},
        {Value::createDefault(Type::makeStruct(bare)), "struct{Bare}(x=int(0),c)"},
        {generic, "matrix<float>[2][2](float(1),float(0),float(0),float(1))"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a writer that left the flag untouched
        // would fail the row.
        bool ok = false;
        EXPECT_EQ(c.value.toTypedString(&ok), c.text) << c.text;
        EXPECT_TRUE(ok) << c.text;
        // The free function and the member function have to agree on each row.
        EXPECT_EQ(valueToTypedString(c.value), c.text);
    }

    // The value text alone, and strings without quotes at the top only.
    EXPECT_EQ(valueToString(make(std::string("abc")), false), "abc");
    // A null ok pointer is accepted. The second argument drops the quotes of a string at the top.
    EXPECT_EQ(make(std::string("abc")).toTypedString(nullptr, false), "string(abc)");
    // Elements keep their quotes even when quotes are turned off, since a bare comma inside a
    // string would otherwise be taken for the end of the element.
    EXPECT_EQ(Value::DataT<std::vector<std::string>>::create({"a"}, Type::makeList(Type(Type::KindString), 1))
                  .toTypedString(nullptr, false),
              "list<string>[1](\"a\")");
    // valueToString leaves out the type text that toTypedString wraps around the same value.
    EXPECT_EQ(valueToString(make(std::array<int, 2>{1, -2})), "1,-2");

    // Only the empty value fails outright.
    bool ok = true;
    // The text is "" here and also for the null plug-in value in the table above. Only ok tells
    // the two apart: false here, true there.
    EXPECT_EQ(Value().toTypedString(&ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Value().toTypedString(), "");

    // The per-kind entries.
    EXPECT_EQ(boolToString(true), "true");
    EXPECT_EQ(arrayToString(std::array<unsigned int, 2>{1, 2}), "1,2");
    EXPECT_EQ(colorToString(ColorRGBA(0, 0, 0, 1)), "0,0,0,1");
    EXPECT_EQ(spotColorToString(SpotColor(3, "Blue", ColorRGB(0, 0, 1))), "3|Blue|0,0,1");
    // Constructing from 0.0f fills the cells with zero, whereas the default constructor used for
    // Matrix3f in the table gives the identity.
    EXPECT_EQ(matrixToString(Matrix4f(0.0f)),
              "float4(0,0,0,0),float4(0,0,0,0),float4(0,0,0,0),float4(0,0,0,0)");
    EXPECT_EQ(transformToString(Transform(Matrix3f(), {5, 6, 7})),
              "Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(5,6,7)");
    EXPECT_EQ(stringValueToString("q", true), "\"q\"");
    EXPECT_EQ(pluginToString(std::make_shared<TestPlugin>()), "instance");
    EXPECT_EQ(pluginToString(nullptr), "");
    EXPECT_EQ(enumToString(Enum(mode, 1)), "1");
    // An enum without a description has no item to name, which leaves the text empty.
    EXPECT_EQ(enumToString(Enum()), "");
    EXPECT_EQ(structToString(*params.get<Struct>()), "a=int(1),b=float(2)");
    // An empty type text adds no parentheses, so "x" stays "x" and does not become "(x)".
    EXPECT_EQ(wrapTypeText("", "x"), "x");
    EXPECT_EQ(wrapTypeText("int", "x"), "int(x)");
    // Vector elements bring their type text into the list text, as in "int2(1,2)", while the bools
    // of the BitList on the following line are written bare.
    EXPECT_EQ(listToString(std::vector<std::array<int, 2>>{{1, 2}}, Type(Type::KindInt2), true), "int2(1,2)");
    EXPECT_EQ(listToString(BitList(2, true), Type(Type::KindBool), false), "true,true");
}

// In each of these cases the writer still returns a text and only turns ok to false, so a caller
// that wants to store the text has to look at the flag. Many rows have a counterpart in the parser
// tests that shows the refusal.
TEST(ModuleValueWriterTest, TextsThatWouldNotReadBackAreReported)
{
    const auto mode = modeDesc();
    auto quoted = std::make_shared<StructDesc>("Quoted");
    quoted->addMember(std::make_shared<StructDesc::Member>("s", Type(Type::KindString), nullptr));
    Value quotedMember = Value::createDefault(Type::makeStruct(quoted));
    // The written member is string("a"b") with three quotes. Inside a struct, quotes shield commas
    // and parentheses, so the odd one would leave a quotation open to the end of the text.
    ASSERT_TRUE(quotedMember.setStructMember("s", make(std::string("a\"b"))));
    auto withEmpty = std::make_shared<StructDesc>("WithEmpty");
    // This default is a Value that exists but is empty, which gives "e=" with nothing after the
    // sign.
    withEmpty->addMember(
        std::make_shared<StructDesc::Member>("e", Type(), std::make_shared<Value>()));
    auto badName = std::make_shared<StructDesc>("BadName");
    // The reader splits members at commas, so "a,b=int(0)" would fall apart into "a" and
    // "b=int(0)".
    badName->addMember(std::make_shared<StructDesc::Member>("a,b", Type(Type::KindInt), nullptr));
    // A parenthesis in a struct name is reported even for a struct at the top, and also when that
    // struct is the member m of Outer. Names with a comma or a quote are reported only when
    // nested.
    auto parenthesised = std::make_shared<StructDesc>("a)b");
    parenthesised->addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindInt), nullptr));
    auto outer = std::make_shared<StructDesc>("Outer");
    outer->addMember(std::make_shared<StructDesc::Member>(
        "m", Type::makeStruct(parenthesised),
        std::make_shared<Value>(Value::createDefault(Type::makeStruct(parenthesised)))));
    Value holed = Value::createDefault(matrixType(Type(Type::KindFloat), 1, 2));
    // Emptying one cell after the matrix is built leaves dimensions for two cells and a text with
    // one, "matrix<float>[1][2](float(0))". The reader refuses a count that does not match.
    holed.get<Matrix>()->getValues()[1] = Value();
    // The name is registered before the table builds a list type from it. The parser tests show
    // that a custom type nobody registered is refused.
    registerOpaqueCustomType("WriterOpaque");
    // Struct names holding what splits or shields element texts (a comma, a
    // double quote), among control bytes and NUL: the reader would cut the
    // text of a member, cell or element there.
    const auto splitting = [](const std::string& name) {
        // One int member is enough: the default is written as "struct{name}(x=int(0))", and only
        // the name differs between the three types below.
        auto desc = std::make_shared<StructDesc>(name);
        desc->addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindInt), nullptr));
        return Type::makeStruct(desc);
    };
    // A hex escape runs on for as long as hex digits follow. The comma ends \xb0 here, whereas a
    // letter from a to f in its place would become part of the escape.
    const Type commaStruct = splitting("Q\x17\xb0,x");
    // The explicit length of 4 keeps the characters after the NUL. Built from the literal alone,
    // the string would end there and hold just "N".
    const Type nulStruct = splitting(std::string("N\0,\x01", 4));
    const Type quoteStruct = splitting("a\"b");
    // Puts the comma name one level down. The same struct at the top reads back, as the end of
    // this test shows.
    auto commaOuter = std::make_shared<StructDesc>("CommaOuter");
    commaOuter->addMember(std::make_shared<StructDesc::Member>(
        "m", commaStruct, std::make_shared<Value>(Value::createDefault(commaStruct))));

    const struct
    {
        // A label of its own is needed because texts repeat: "list[1]()" is expected both for an
        // empty value and for an untyped plug-in.
        const char* name;
        Value value;
        // The reported text can look plausible. "SpotColor(7|R|d|1,0,0)" has one bar too many for
        // the reader, "enum{Mode}()" comes from the value 9 that no item holds, and
        // "Plugin(instance)" names an object that a text cannot bring back.
        const char* text;
    } cases[] = {
        {"custom elements", Value::createDefault(Type::makeList(Type::makeCustom("WriterOpaque"), 1)),
         "list<custom{WriterOpaque}>[1]()"},
        {"void elements", Value::DataT<std::vector<Value>>::create({Value()}, Type::makeList(Type(Type::KindVoid), 1)),
         "list<void>[1]()"},
        {"list elements",
         Value::DataT<std::vector<Value>>::create({}, Type::makeList(Type::makeList(Type(Type::KindInt), 1), 1)),
         "list<list<int>[1]>[1]()"},
        {"quote in a list", Value::DataT<std::vector<std::string>>::create({"a\"b", "c"}, Type::makeList(Type(Type::KindString), 2)),
         "list<string>[2](\"a\"b\",\"c\")"},
        {"quote in a struct", quotedMember, "struct{Quoted}(s=string(\"a\"b\"))"},
        {"bar in a spot colour name", make(SpotColor(7, "R|d", ColorRGB(1, 0, 0))), "SpotColor(7|R|d|1,0,0)"},
        {"parenthesis in a listed spot colour",
         Value::DataT<std::vector<SpotColor>>::create({SpotColor(1, "a)b", ColorRGB())},
                                                      Type::makeList(Type(Type::KindSpotColor), 1)),
         "list<SpotColor>[1](SpotColor(1|a)b|0,0,0))"},
        {"enum without item", Value::fromEnum(Enum(mode, 9)), "enum{Mode}()"},
        {"enum without description", Value::fromEnum(Enum()), "enum()"},
        {"listed enums", Value::DataT<std::vector<Enum>>::create({Enum(mode, 1)}, Type::makeList(Type::makeEnum(mode), 1)),
         "list<enum{Mode}>[1](enum{Mode}(1))"},
        {"plug-in instance", Value::makePluginValue(std::make_shared<TestPlugin>()), "Plugin(instance)"},
        {"empty member value", Value::createDefault(Type::makeStruct(withEmpty)), "struct{WithEmpty}(e=)"},
        {"comma in a member name", Value::createDefault(Type::makeStruct(badName)), "struct{BadName}(a,b=int(0))"},
        // The reader skips member texts it cannot read, and refuses the
        // empty text a struct of no members would give.
        {"struct without members", parseValue("struct{Skipped}(x,y=)", Type()), "struct{Skipped}()"},
        // An element of another struct than the list's is written in the
        // list's type, which it would read back as.
        {"listed struct of another name", parseValue("list<struct{P}>[1](struct{Q}(x=int(1)))", Type()),
         "list<struct{P}>[1](struct{P}(x=int(1)))"},
        {"parenthesis in a type name",
         Value::DataT<std::vector<Struct>>::create(
             {}, Type::makeList(Type::makeStruct(std::make_shared<StructDesc>("a(b)")), 0)),
         "list<struct{a(b)}>[0]()"},
        {"parenthesis in a member's type name", Value::createDefault(Type::makeStruct(outer)),
         "struct{Outer}(m=struct{a)b}(x=int(0)))"},
        {"parenthesis in a struct name", Value::createDefault(Type::makeStruct(parenthesised)), "struct{a)b}(x=int(0))"},
        {"empty matrix cell", holed, "matrix<float>[1][2](float(0))"},
        {"comma in a member's type name", Value::createDefault(Type::makeStruct(commaOuter)),
         "struct{CommaOuter}(m=struct{Q\x17\xb0,x}(x=int(0)))"},
        {"quote in a cell's type name", Value::createDefault(matrixType(quoteStruct, 1, 1)),
         "matrix<struct{a\"b}>[1][1](struct{a\"b}(x=int(0)))"},
        {"comma in a listed struct's type name",
         Value::DataT<std::vector<Struct>>::create({*Value::createDefault(commaStruct).get<Struct>()},
                                                   Type::makeList(commaStruct, 1)),
         "list<struct{Q\x17\xb0,x}>[1](struct{Q\x17\xb0,x}(x=int(0)))"},
        {"quote in a listed value's type name",
         Value::DataT<std::vector<Value>>::create({Value::createDefault(quoteStruct)}, Type::makeList(Type(), 1)),
         "list[1](struct{a\"b}(x=int(0)))"},
        {"empty listed value", Value::DataT<std::vector<Value>>::create({Value()}, Type::makeList(Type(), 1)),
         "list[1]()"},
        {"untyped plug-in in a list",
         Value::DataT<std::vector<Value>>::create({Value::makePluginValue(nullptr)}, Type::makeList(Type(), 1)),
         "list[1]()"},
    };
    for (const auto& c : cases) {
        // Starts as true, so the writer has to clear the flag itself for the row to pass.
        bool ok = true;
        EXPECT_EQ(c.value.toTypedString(&ok), c.text) << c.name;
        EXPECT_FALSE(ok) << c.name;
    }
    // At the top a string or a spot colour name may hold what breaks lists.
    bool ok = false;
    // Only the flag matters here, so the text is dropped. At the top the value text runs up to the
    // last parenthesis and is not split into elements.
    make(std::string("a\"b,(c")).toTypedString(&ok);
    EXPECT_TRUE(ok);
    make(SpotColor(2, "a(b\"", ColorRGB())).toTypedString(&ok);
    EXPECT_TRUE(ok);
    // An empty list of enums is fine, although the row "listed enums" above is reported: with no
    // elements there is nothing the reader would have to refuse.
    Value::DataT<std::vector<Enum>>::create({}, Type::makeList(Type::makeEnum(mode), 0)).toTypedString(&ok);
    EXPECT_TRUE(ok);
    // A NUL among them changes nothing.
    Value::DataT<std::vector<Value>>::create({Value::createDefault(nulStruct)}, Type::makeList(Type(), 1))
        .toTypedString(&ok);
    // The comma in this name stands after the NUL, so a search that stopped at the NUL would miss
    // it and report success.
    EXPECT_FALSE(ok);
    // So may a struct's own type name, which reads back whole.
    for (const Type& type : {commaStruct, quoteStruct, nulStruct}) {
        const Value top = Value::createDefault(type);
        const std::string text = top.toTypedString(&ok);
        EXPECT_TRUE(ok) << text;
        // Reading with no given type builds a new description from the name, so the comparison
        // also shows that two values can be equal without sharing a description object.
        EXPECT_TRUE(parseValue(text, Type()) == top) << text;
    }
}

// The given type applies only where the text names none. "1,2,3" with KindFloat3 is read as a
// float3, but "int(3)" with KindFloat stays an int, since a type text that can be read wins.
TEST(ModuleValueParserTest, ScalarsAndVectors)
{
    const Type none;
    const struct
    {
        // A type text ends at the first "(" and the value text at the last ")", and what follows
        // is dropped. So "ColorRGB(1,0,0),0.5" with KindColorRGBA is read as a plain ColorRGB. A
        // type text that names no type is passed over: "a(b)" with KindString yields "b".
        const char* text;
        Type type;
        // Numbers are read leniently: "12abc" gives 12, and "-1" as an unsigned int wraps around
        // to 4294967295. A colour component of 1e39 becomes infinity, whereas the same number as a
        // single float is refused in the next test.
        Value expected;
    } cases[] = {
        {"float3(1, 2 ,3)", none, make(std::array<float, 3>{1, 2, 3})},
        {"1,2,3", Type(Type::KindFloat3), make(std::array<float, 3>{1, 2, 3})},
        {"int(3)", Type(Type::KindFloat), make(3)},
        {"uniform float(0.5)", none, make(0.5f)},
        {"true", Type(Type::KindBool), make(true)},
        {"1", Type(Type::KindBool), make(true)},
        {"12abc", Type(Type::KindInt), make(12)},
        {"-1", Type(Type::KindUInt), make(4294967295u)},
        {"(float3(1,2,3))", none, make(std::array<float, 3>{1, 2, 3})},
        {"x(float3(1,2,3))", none, make(std::array<float, 3>{1, 2, 3})},
        {"bool2(true,0)", none, make(std::array<bool, 2>{true, false})},
        {"uint4(1,2,3,-1)", none, make(std::array<unsigned int, 4>{1, 2, 3, 4294967295u})},
        {"double2(0.1,1e300)", none, make(std::array<double, 2>{0.1, 1e300})},
        {"\"abc\"", Type(Type::KindString), make(std::string("abc"))},
        {"\"abc", Type(Type::KindString), make(std::string("abc"))},
        {"\"", Type(Type::KindString), make(std::string())},
        {"", Type(Type::KindString), make(std::string())},
        {"a(b)", Type(Type::KindString), make(std::string("b"))},
        {"string(a(b))", none, make(std::string("a(b)"))},
        {"string(\"x\"y\")", none, make(std::string("x\"y"))},
        {"ColorRGBA(ColorRGB(1,0,0),0.5)", none, make(ColorRGBA(1, 0, 0, 0.5f))},
        {"ColorRGB(1,0,0),0.5", Type(Type::KindColorRGBA), make(ColorRGB(1, 0, 0))},
        {"ColorRGB(1e39,0,0)", none, make(ColorRGB(std::numeric_limits<float>::infinity(), 0, 0))},
        {"7|Red|1,0,0", Type(Type::KindSpotColor), make(SpotColor(7, "Red", ColorRGB(1, 0, 0)))},
        {"1,0,0", Type(Type::KindSpotColor), make(SpotColor(0, "", ColorRGB(1, 0, 0)))},
        {"Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1))", none, make(Matrix3f())},
        {"Matrix3f(uniform float3(1,0,0),float3(0,1,0),float3(0,0,1))", none, make(Matrix3f())},
        {"Transform(Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(5,6,7))", none,
         make(Transform(Matrix3f(), {5, 6, 7}))},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const Value value = parseValue(c.text, c.type, &ok);
        EXPECT_TRUE(ok) << c.text;
        // Equality does not look at the modifier here: "uniform float(0.5)" matches a plain 0.5f.
        EXPECT_TRUE(value == c.expected) << c.text << " read as " << value.toTypedString();
        // Value::fromString has to give the same reading without reporting a flag.
        EXPECT_TRUE(Value::fromString(c.text, c.type) == c.expected) << c.text;
    }

    // "void" is the empty value read with success.
    for (const auto& [text, type] : {std::pair<const char*, Type>{"void", Type(Type::KindVoid)}, {"void(void)", none}}) {
        // An empty result alone does not mean failure, so this test depends on ok turning true.
        bool ok = false;
        EXPECT_TRUE(parseValue(text, type, &ok).isEmpty());
        EXPECT_TRUE(ok) << text;
    }
    bool ok = false;
    // The empty text gives a plug-in value with no instance. That value is not empty, yet its type
    // is the default Type and not KindPlugin.
    const Value plugin = parseValue("", Type(Type::KindPlugin), &ok);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(plugin.isEmpty());
    EXPECT_EQ(plugin.getType(), Type());
}

// A refusal consists of two things, an empty value and ok set to false, and both are checked for
// each row.
TEST(ModuleValueParserTest, RefusedTexts)
{
    const Type none;
    const struct
    {
        // Several refusals follow from how the text is cut. For
        // "float3(1,0,0),float3(0,1,0),float3(0,0,1)" with KindMatrix3f, the first "(" makes
        // float3 the type and leaves "1,0,0),float3(0,1,0),float3(0,0,1" as its value, which is
        // not three numbers. Texts such as "(1)" have no type text, and the type given is none, so
        // nothing says how to read them.
        const char* text;
        Type type;
    } cases[] = {
        {"1,2", Type(Type::KindFloat3)},
        {"1,2,3,4", Type(Type::KindFloat3)},
        {"1,2,3", none},
        {"Void", Type(Type::KindVoid)},
        {"void()", none},
        {"True", Type(Type::KindBool)},
        {"yes", Type(Type::KindBool)},
        {" true", Type(Type::KindBool)},
        {"abc", Type(Type::KindFloat)},
        {"a(b", Type(Type::KindString)},
        {"1,0,0", Type(Type::KindColorRGBA)},
        {"7|Red", Type(Type::KindSpotColor)},
        {"x|Red|1,0,0", Type(Type::KindSpotColor)},
        {"7|R|d|1,0,0", Type(Type::KindSpotColor)},
        {"Matrix3f((1,0,0),(0,1,0),(0,0,1))", none},
        {"Matrix3f(float4(1,0,0,0),float4(0,1,0,0),float4(0,0,1,0))", none},
        {"float3(1,0,0),float3(0,1,0),float3(0,0,1)", Type(Type::KindMatrix3f)},
        {"Transform(float3(5,6,7),Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)))", none},
        {"x", Type(Type::KindPlugin)},
        {"instance", Type(Type::KindPlugin)},
        {"custom{Anything}(x)", none},
        {"float(1e39)", none},
        {"1", Type(99)},
        {"(1)", none},
        {"(list())", none},
        {"(struct(x=int(1)))", none},
        {"(enum(1))", none},
    };
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_TRUE(parseValue(c.text, c.type, &ok).isEmpty()) << c.text;
        EXPECT_FALSE(ok) << c.text;
    }
    // An opening parenthesis never closed fails whatever the type.
    for (int kind = 0; kind <= 35; ++kind) {
        // Kinds are passed as bare numbers, without the description an enum, struct or matrix
        // would need, because the unclosed parenthesis has to be noticed before the kind matters.
        bool ok = true;
        EXPECT_TRUE(parseValue("(1,2", Type(kind), &ok).isEmpty()) << kind;
        EXPECT_FALSE(ok) << kind;
    }
    // The same for types that do carry a description or an element type.
    EXPECT_TRUE(parseValue("(1,2", sType()).isEmpty());
    EXPECT_TRUE(parseValue("(1,2", Type::makeList(Type(Type::KindInt), 2)).isEmpty());
}

// An enum is read by the value of its item, not by its name: "on" is refused while "1" is read.
// The type text "enum{Mode}" gives only a name, so without a given type there are no items to read
// against.
TEST(ModuleValueParserTest, Enums)
{
    const Type mode = Type::makeEnum(modeDesc());
    const struct
    {
        const char* text;
        Type type;
        bool ok;
        // The position in the item list, not the item's value: "3" is at index 2. The text "5"
        // matches no item and still reads with success, leaving the index empty.
        std::optional<std::uint64_t> index;
    } cases[] = {
        {"1", mode, true, 1},
        {"3", mode, true, 2},
        {"5", mode, true, std::nullopt},
        {"enum{Mode}(1)", mode, true, 1},
        {"", mode, false, std::nullopt},
        {"on", mode, false, std::nullopt},
        {"enum{Mode}(1)", Type(), false, std::nullopt},
        {"1", Type::makeEnum(std::make_shared<EnumDesc>("Empty")), false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Set to the opposite of what the row expects, so the flag has to be written in both
        // directions.
        bool ok = !c.ok;
        const Value value = parseValue(c.text, c.type, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // A refused row leaves no Enum to look into.
        if (!c.ok)
            continue;
        ASSERT_NE(value.get<Enum>(), nullptr) << c.text;
        EXPECT_EQ(value.get<Enum>()->getIndex(), c.index) << c.text;
        EXPECT_EQ(value.getType(), mode);
    }
    // Items that hold strings are read by their typed text.
    auto named = std::make_shared<EnumDesc>("Named");
    named->addItem("a", make(std::string("alpha")));
    named->addItem("b", make(std::string("beta")));
    // The whole text string("beta") inside the parentheses is matched against the items. It fits
    // the second, hence index 1.
    const Value beta = parseValue("enum{Named}(string(\"beta\"))", Type::makeEnum(named));
    ASSERT_NE(beta.get<Enum>(), nullptr);
    EXPECT_EQ(beta.get<Enum>()->getIndex(), 1u);
    EXPECT_EQ(beta.toTypedString(), "enum{Named}(string(\"beta\"))");
    const Enum direct = parseEnum("1", mode);
    EXPECT_EQ(direct.getIndex(), 1u);
}

TEST(ModuleValueParserTest, Structs)
{
    const Type s = sType();
    // Reads a text that is expected to succeed. The check inside is an EXPECT because a failing
    // ASSERT returns without a value, which a lambda that returns a Value cannot do.
    const auto read = [&](const char* text, const Type& type) {
        bool ok = false;
        Value value = parseValue(text, type, &ok);
        EXPECT_TRUE(ok) << text;
        return value;
    };
    // The empty type text before the parenthesis leaves the choice to the given type, so the
    // result starts from the members of S and their defaults.
    const Value both = read("(a=float(1.5),b=int(2))", s);
    EXPECT_TRUE(*member(both, "a") == make(1.5f));
    EXPECT_TRUE(*member(both, "b") == make(2));
    // A member value without its type text is skipped.
    const Value defaults = read("(a=1.5)", s);
    EXPECT_TRUE(*member(defaults, "a") == make(0.0f));
    EXPECT_TRUE(*member(defaults, "b") == make(7));
    const Value appended = read("(c=int(3))", s);
    // A name the description does not hold is added as a third member after a and b instead of
    // being refused.
    ASSERT_EQ(appended.get<Struct>()->getMembers().size(), 3u);
    EXPECT_TRUE(*member(appended, "c") == make(3));
    // When a name comes twice, the later value replaces the earlier one.
    EXPECT_TRUE(*member(read("(a=float(1),a=float(2))", s), "a") == make(2.0f));
    // The description's defaults stay as they were.
    EXPECT_TRUE(*s.getStructDesc()->getMember("b")->defaultValue == make(7));
    // Overwriting b in one value must not reach the default shared through the description. The
    // following two checks would see 9 instead of 7 if it did.
    EXPECT_TRUE(*member(read("(b=int(9))", s), "b") == make(9));
    EXPECT_TRUE(*member(Value::createDefault(s), "b") == make(7));
    EXPECT_TRUE(*s.getStructDesc()->getMember("b")->defaultValue == make(7));

    // A type text names a new, memberless description.
    const Value named = read("struct{S}(a=float(1.5))", Type());
    ASSERT_NE(named.get<Struct>(), nullptr);
    // The name S alone does not lead back to the description made above. The member a therefore
    // lives in the value only, and the new description stays without members.
    EXPECT_NE(named.get<Struct>()->getDesc(), s.getStructDesc());
    EXPECT_EQ(named.get<Struct>()->getDesc()->getName(), "S");
    EXPECT_TRUE(named.get<Struct>()->getDesc()->getMembers().empty());
    ASSERT_EQ(named.get<Struct>()->getMembers().size(), 1u);
    EXPECT_TRUE(*member(named, "a") == make(1.5f));

    // A member name is what precedes the first "=".
    EXPECT_NE(member(read("(a = int(1))", s), "a "), nullptr);
    EXPECT_TRUE(parseValue("", s).isEmpty());
    // An empty text yields a struct with no members at all, not one filled from the defaults of S.
    EXPECT_TRUE(parseStruct("", s).getMembers().empty());

    // Many members: each found through the names read so far.
    std::string text = "struct{Many}(";
    // Names repeat after 10000 entries, so each is read twice: m5 comes with i = 5 and again with
    // i = 10005, and the later value counts. With "last" this makes 10001 members. The size would
    // also make a search through all earlier members for each new one slow.
    for (int i = 0; i < 20000; ++i)
        text += "m" + std::to_string(i % 10000) + "=int(" + std::to_string(i) + "),";
    text += "last=int(0))";
    const Value many = read(text.c_str(), Type());
    ASSERT_EQ(many.get<Struct>()->getMembers().size(), 10001u);
    EXPECT_TRUE(*member(many, "m5") == make(10005));
}

// A matrix needs the right number of cells, but a cell that cannot be read only falls back to its
// default. Lists are stricter: there, one bad element fails the whole text.
TEST(ModuleValueParserTest, Matrices)
{
    const Type m22 = matrixType(Type(Type::KindFloat), 2, 2);
    // Expects a value that holds a matrix of float cells, since it follows both pointers without a
    // test of its own.
    const auto cells = [](const Value& value) {
        std::vector<float> numbers;
        for (const Value& cell : value.get<Matrix>()->getValues())
            numbers.push_back(*cell.get<float>());
        return numbers;
    };
    bool ok = false;
    EXPECT_EQ(cells(parseValue("1,2,3,4", m22, &ok)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(ok);
    // The "x" becomes 0 and ok stays true.
    EXPECT_EQ(cells(parseValue("1,x,3,4", m22, &ok)), (std::vector<float>{1, 0, 3, 4}));
    EXPECT_TRUE(ok);
    // Three cells for a 2x2 matrix are refused, not filled up.
    EXPECT_TRUE(parseValue("1,2,3", m22, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(parseValue("", m22, &ok).isEmpty());
    // The bare kind has no element type and no dimensions to read against.
    EXPECT_TRUE(parseValue("1", Type(Type::KindMatrix), &ok).isEmpty());
    EXPECT_EQ(parseMatrix("5,6,7,8", m22).getValues().size(), 4u);
    // A cell whose text names another type, or the void value, is no cell of
    // the element type: it keeps the default, and the matrix writes a text
    // that reads back as the same.
    EXPECT_EQ(cells(parseValue("matrix<float>[1][2](float(1),string(\"a\"))", Type(), &ok)), (std::vector<float>{1, 0}));
    EXPECT_TRUE(ok);
    for (const char* text : {"matrix<void>[1][1](t)", "matrix<string>[1][1](matrix<string>[1][1](string(\"a\")))"}) {
        const Value first = parseValue(text, Type(), &ok);
        // An ASSERT, because the rest of the loop writes out this first reading.
        ASSERT_TRUE(ok) << text;
        const std::string written = first.toTypedString();
        // Compares texts, not values: once written, a further reading and writing must change
        // nothing.
        EXPECT_EQ(parseValue(written, Type(), &ok).toTypedString(), written) << text;
    }
    // Dimensions whose product wraps around to the cell count are refused.
    EXPECT_TRUE(parseValue("matrix<float>[9223372036854775809][2](1,2)", Type(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Here 2^32 * 2^32 wraps around to 0, which would fit the empty cell text.
    EXPECT_TRUE(parseValue("matrix<float>[4294967296][4294967296]()", Type(), &ok).isEmpty());
    // More cells than a default may hold are read from a text that holds them.
    std::string large = "matrix<int>[1100][1000](";
    // The first cell has no comma before it, so the text holds exactly 1,100,000 cells.
    for (int i = 0; i < 1100 * 1000; ++i)
        large += i ? ",1" : "1";
    large += ")";
    const Value read = parseValue(large, Type(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read.get<Matrix>()->getValues().size(), 1100u * 1000u);
}

TEST(ModuleValueParserTest, Lists)
{
    // The size of 3 is only part of the type. It is not held against the elements: rows below read
    // one, two or four of them and succeed.
    const auto list = [](Type element) { return Type::makeList(std::move(element), 3); };
    const Type ints = list(Type(Type::KindInt));
    const Type strings = list(Type(Type::KindString));
    using Strings = std::vector<std::string>;
    const struct
    {
        // Blank and empty elements depend on the element type. For strings "," gives two empty
        // strings and "  " one string of two blanks, while the same gaps in a list of ints are
        // refused below. Quotes shield what they enclose, so "a,b" in quotes stays one element.
        const char* text;
        Type type;
        Value expected;
    } cases[] = {
        {"1 , 2,\t3", ints, Value::DataT<std::vector<int>>::create({1, 2, 3}, ints)},
        {"12ab,3", ints, Value::DataT<std::vector<int>>::create({12, 3}, ints)},
        {"1,2,3,4", ints, Value::DataT<std::vector<int>>::create({1, 2, 3, 4}, ints)},
        {"  ", strings, Value::DataT<std::vector<std::string>>::create(Strings{"  "}, strings)},
        {"a,,b", strings, Value::DataT<std::vector<std::string>>::create(Strings{"a", "", "b"}, strings)},
        {",", strings, Value::DataT<std::vector<std::string>>::create(Strings{"", ""}, strings)},
        {"\"a,b\",c", strings, Value::DataT<std::vector<std::string>>::create(Strings{"a,b", "c"}, strings)},
        {"\"\",\"x", strings, Value::DataT<std::vector<std::string>>::create(Strings{"", "x"}, strings)},
        {"int(1)", strings, Value::DataT<std::vector<std::string>>::create(Strings{"int(1)"}, strings)},
        {"\"(\",\")\"", strings, Value::DataT<std::vector<std::string>>::create(Strings{"(", ")"}, strings)},
        // A quote left open hides the parenthesis and the comma after it.
        {"\"a,(b", strings, Value::DataT<std::vector<std::string>>::create(Strings{"a,(b"}, strings)},
        {"1,true,0,false", list(Type(Type::KindBool)),
         [&] {
             // Matches the text "1,true,0,false", where numbers and words may be mixed.
             BitList bits;
             for (bool bit : {true, true, false, false})
                 bits.push_back(bit);
             return Value::DataT<std::vector<bool>>::create(bits, list(Type(Type::KindBool)));
         }()},
        {"int2(1,2),int2(3,4)", list(Type(Type::KindInt2)),
         Value::DataT<std::vector<std::array<int, 2>>>::create({{1, 2}, {3, 4}}, list(Type(Type::KindInt2)))},
        {"int(1),float(2)", list(Type()),
         Value::DataT<std::vector<Value>>::create({make(1), make(2.0f)}, list(Type()))},
    };
    // Value texts behind an empty type text: the list type given decides.
    const auto wrapped = [](const char* text) { return "(" + std::string(text) + ")"; };
    for (const auto& c : cases) {
        bool ok = false;
        // Without the added parentheses, "int2(1,2),int2(3,4)" would be cut at its first "(" and
        // read as an int2. With them the type text is empty and the inner text reaches the list
        // reader whole.
        const Value value = parseValue(wrapped(c.text), c.type, &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_TRUE(value == c.expected) << c.text << " read as " << value.toTypedString();
    }

    const struct
    {
        // Scalar elements come without a type text and vector elements with one, so both "int(1)"
        // in a list of ints and "1,2" in a list of int2 are refused. Enum elements are refused
        // even in the form the writer gives them.
        const char* text;
        Type type;
    } refused[] = {
        {"1,,2", ints},
        {",1", ints},
        {"1,", ints},
        {"  ", ints},
        {"1,2,x", ints},
        {"int(1)", ints},
        {"True", list(Type(Type::KindBool))},
        {"(1,2),(3,4)", list(Type(Type::KindInt2))},
        {"1,2", list(Type(Type::KindInt2))},
        {"int2(1,2", list(Type(Type::KindInt2))},
        {"(", strings},
        {"1,2", list(Type(Type::KindVoid))},
        {"", list(Type::makeList(Type(Type::KindInt), 1))},
        {"x", list(Type::makeCustom("ListedCustom"))},
        {"enum{Mode}(1)", list(Type::makeEnum(modeDesc()))},
        // Elements of another kind than the list's fail the list.
        {"float(1)", list(Type(Type::KindInt2))},
        {"int2(1,2),float3(1,2,3)", list(Type(Type::KindInt2))},
        {"list<int>[1](1)", list(Type(Type::KindMatrix4d))},
        {"float(1)", list(Type::makeStruct(std::make_shared<StructDesc>("S")))},
    };
    for (const auto& r : refused) {
        bool ok = true;
        EXPECT_TRUE(parseValue(wrapped(r.text), r.type, &ok).isEmpty()) << r.text;
        EXPECT_FALSE(ok) << r.text;
    }
    bool ok = false;
    EXPECT_TRUE(parseValue("list<int>[3](1,2,3)", Type(), &ok) == Value::DataT<std::vector<int>>::create({1, 2, 3}, ints));
    EXPECT_TRUE(ok);
    // A type text "list" alone names no type: the value text is read alone.
    EXPECT_TRUE(parseValue("list(int(1))", Type(), &ok) == make(1));
    EXPECT_TRUE(parseValue("list<int2>[1](float(1))", Type(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // A failing element leaves no list, not the elements before it.
    EXPECT_TRUE(parseList<int>("1,2,x,4", Type(Type::KindInt), &ok).empty());
    EXPECT_FALSE(ok);
    // parseList returns the bare vector, so an empty result needs ok to tell a failure from an
    // empty list.
    EXPECT_EQ(parseList<int>("1,2", Type(Type::KindInt), &ok), (std::vector<int>{1, 2}));
    EXPECT_TRUE(ok);

    // The empty value text is the empty list of every element kind.
    for (int kind = 0; kind <= 34; ++kind) {
        // Lists of void or of lists are left out. The table above shows that a list of lists is
        // refused even with an empty text.
        if (kind == Type::KindVoid || kind == Type::KindList)
            continue;
        // A bare kind will do for most elements, but enum, struct and matrix need the description
        // that the branches below supply.
        Type element(kind);
        if (kind == Type::KindEnum)
            element = Type::makeEnum(modeDesc());
        else if (kind == Type::KindStruct)
            element = sType();
        else if (kind == Type::KindMatrix)
            element = matrixType(Type(Type::KindInt), 1, 1);
        bool read = false;
        const Value value = parseValue("()", list(element), &read);
        EXPECT_TRUE(read) << kind;
        EXPECT_FALSE(value.isEmpty()) << kind;
        // The type keeps its size of 3 although the list holds nothing.
        EXPECT_EQ(value.getType(), list(element)) << kind;
    }
}

// Tests the steps the readers are built on: cutting off the type text, splitting at commas,
// trimming, and the readers that return a plain payload.
TEST(ModuleValueParserTest, Grammar)
{
    // Filled beforehand so that the checks can tell a text that was set from one left alone.
    std::string typeText = "keep";
    std::string valueText = "keep";
    // The cut runs from the first "(" to the last ")", and the "x" after it is lost without an
    // error.
    EXPECT_TRUE(splitTypePrefix("float3(1,2)x", typeText, valueText));
    EXPECT_EQ(typeText, "float3");
    EXPECT_EQ(valueText, "1,2");
    EXPECT_TRUE(splitTypePrefix(")a(b", typeText, valueText));
    EXPECT_EQ(typeText, ")a");
    EXPECT_EQ(valueText, "b");
    EXPECT_TRUE(splitTypePrefix("bare", typeText, valueText));
    // With no parenthesis at all, the type text is set to empty and the whole text is the value.
    EXPECT_EQ(typeText, "");
    EXPECT_EQ(valueText, "bare");
    EXPECT_FALSE(splitTypePrefix("a(b", typeText, valueText));
    // A failed split leaves the value text from the call before untouched.
    EXPECT_EQ(valueText, "bare");
    Type type(Type::KindInt);
    EXPECT_TRUE(readTypePrefix("uniform int2(1,2)", type, valueText));
    // The type passed in is replaced, modifier included.
    EXPECT_EQ(type, Type(Type::KindInt2, Type::ModifierUniform));

    std::vector<std::string> elements;
    EXPECT_TRUE(splitElements(" a ,(b,c),\"d,e\", ", elements));
    // Elements are trimmed, but one made of blanks only stays as it is, which is why the last one
    // is " " and not "".
    EXPECT_EQ(elements, (std::vector<std::string>{"a", "(b,c)", "\"d,e\"", " "}));
    // splitElements appends to the vector it is given, so it has to be emptied between calls.
    elements.clear();
    EXPECT_FALSE(splitElements("", elements));
    EXPECT_FALSE(splitElements("a,(b", elements));
    // The element found before the failure stays in the vector, so callers cannot rely on it being
    // empty after false.
    EXPECT_EQ(elements, (std::vector<std::string>{"a"}));
    elements.clear();
    // The ")" takes the depth to -1, so the comma is not at depth zero and does not split. The "("
    // brings it back to 0, and the text ends balanced as one element.
    EXPECT_TRUE(splitElements("a),(b", elements)); // the depth may dip below zero
    EXPECT_EQ(elements, (std::vector<std::string>{"a),(b"}));

    EXPECT_EQ(trim(" \t\na b\r "), "a b");
    // A text of blanks only comes back unchanged, which is what lets a list of strings keep such
    // an element.
    EXPECT_EQ(trim(" \t "), " \t ");
    std::string left = "  x ";
    trimLeft(left);
    EXPECT_EQ(left, "x ");
    trimRight(left);
    EXPECT_EQ(left, "x");
    // The kinds are compared by number, so renumbering the Type constants would show up here.
    for (int kind = 0; kind <= 36; ++kind)
        EXPECT_EQ(isScalarKind(kind), kind == 2 || kind == 6 || kind == 10 || kind == 14 || kind == 18 || kind == 29);

    bool ok = true;
    // A failed reading returns the zero matrix, not the identity that Matrix3f() would give.
    EXPECT_EQ(parseAs<Matrix3f>("x", &ok), Matrix3f(0.0f));
    EXPECT_FALSE(ok);
    // The extra parentheses keep the macro from splitting its arguments at the comma between the
    // template arguments.
    EXPECT_EQ((parseAs<std::array<int, 2>>("1,2", &ok)), (std::array<int, 2>{1, 2}));
    EXPECT_TRUE(ok);
    // The identifier and the name read before the bad component stay in the result, so only ok
    // shows that the colour is not complete.
    const SpotColor partial = parseAs<SpotColor>("4|Ink|1,x,0", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(partial.identifier, 4u);
    EXPECT_EQ(partial.name, "Ink");
    EXPECT_EQ(parseColorComponent("0.5", &ok), 0.5f);
    EXPECT_TRUE(ok);
}

// Sizes and nesting named in a text must not decide how much memory or stack the reader uses.
TEST(ModuleValueParserTest, HostileTexts)
{
    bool ok = true;
    // Sizes in a type text are read; no list is made to their measure.
    const Value huge = parseValue("list<float>[4000000000](1,2)", Type(), &ok);
    ASSERT_TRUE(ok);
    // The list holds the two elements from the text, while its type goes on naming a size of
    // 4000000000.
    EXPECT_EQ(huge.get<std::vector<float>>()->size(), 2u);
    EXPECT_EQ(huge.getType().getListSize(), 4000000000u);

    // Nesting deeper than the reader goes fails instead of exhausting the
    // stack.
    const int depth = 100000;
    // The parentheses are balanced, so it is the depth alone that has to make the reading fail.
    std::string lists;
    for (int i = 0; i < depth; ++i)
        lists += "list[1](";
    lists += "int(1)";
    lists += std::string(depth, ')');
    EXPECT_TRUE(parseValue(lists, Type(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Members nest through another route than list elements, so the bound has to hold there too.
    std::string structs;
    for (int i = 0; i < depth; ++i)
        structs += "struct{S}(a=";
    structs += "int(1)";
    structs += std::string(depth, ')');
    EXPECT_TRUE(parseValue(structs, Type(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    std::string types;
    for (int i = 0; i < depth; ++i)
        types += "list<";
    types += "int>[1]";
    // Reading a type text recurses as well. Kind 0 is what comes back when no type could be read.
    EXPECT_EQ(Type::fromString(types).getKind(), 0);
    // Within the bound nesting reads.
    std::string shallow;
    // Ten levels have to pass, which keeps the bound from being set so low that ordinary nesting
    // fails.
    for (int i = 0; i < 10; ++i)
        shallow += "list[1](";
    shallow += "int(1)" + std::string(10, ')');
    EXPECT_FALSE(parseValue(shallow, Type(), &ok).isEmpty());
    EXPECT_TRUE(ok);
}

/// Parse, write, parse: the second reading equals the first, and writing
/// it again gives the same text.
TEST(ModuleValueTextTest, WrittenValuesReadBack)
{
    // Comes before the type is made and the table read, since a custom type text is only read for
    // a registered name.
    registerOpaqueCustomType("RoundTrip");
    const Type none;
    const Type mode = Type::makeEnum(modeDesc());
    const Type params = paramsType();
    const Type opaque = Type::makeCustom("RoundTrip");
    const struct
    {
        const char* text;
        // Most texts name their type in full. The enum rows need the given type for its items, the
        // Params row takes its description from it, and the custom row takes its opaque type from
        // it.
        Type type;
    } rows[] = {
        {"bool(true)", none},
        {"bool2(true,false)", none},
        {"bool3(false,false,true)", none},
        {"bool4(true,true,true,false)", none},
        {"int(-2147483648)", none},
        {"int2(1,-2)", none},
        {"int3(1,2,3)", none},
        {"int4(0,0,0,2147483647)", none},
        {"uint(4294967295)", none},
        {"uint2(0,1)", none},
        {"uint3(1,2,3)", none},
        {"uint4(4,3,2,1)", none},
        {"float(0.300000012)", none},
        {"float(3.402823466e+38)", none},
        {"float(-3.402823466e+38)", none},
        {"float(9.9999461e-41)", none},
        {"float(-0)", none},
        {"float(inf)", none},
        {"float2(0.5,-0.25)", none},
        {"float3(1,2.5,-3)", none},
        {"float4(1e-10,1e+10,0,1)", none},
        {"double(0.100000000000000006)", none},
        {"double(4.9e-324)", none},
        {"double2(1,2)", none},
        {"double3(1,2,3)", none},
        {"double4(1,2,3,4)", none},
        {"ColorRGB(1,0.5,0.25)", none},
        {"ColorRGBA(1,0.5,0.25,1)", none},
        {"ColorRGBA(ColorRGB(1,0,0),0.5)", none},
        {"SpotColor(7|Red|1,0,0)", none},
        {"SpotColor(1,0,0)", none},
        {"SpotColor(0|Ink|0,0,1)", none},
        {"SpotColor(3|a(b\"|0,0,1)", none},
        {"SpotColor(4| padded |0,0,1)", none},
        {"Matrix3f(float3(1,2,3),float3(4,5,6),float3(7,8,9))", none},
        {"Matrix4f(float4(1,0,0,0),float4(0,1,0,0),float4(0,0,1,0),float4(1,2,3,1))", none},
        {"Matrix4d(double4(1,0,0,0),double4(0,1,0,0),double4(0,0,1,0),double4(0.1,2,3,1))", none},
        {"Transform(Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(5,6,7))", none},
        {"string(\"abc\")", none},
        {"string(\"\")", none},
        {"string(\"a,b(c)\")", none},
        {"string(\"say \"hi\"\")", none},
        {"uniform float(0.5)", none},
        {"list<bool>[3](true,false,true)", none},
        {"list<bool2>[1](bool2(true,false))", none},
        {"list<int>[2](1,-1)", none},
        {"list<int3>[1](int3(1,2,3))", none},
        {"list<uint>[1](7)", none},
        {"list<uint4>[1](uint4(1,2,3,4))", none},
        {"list<float>[2](1.5,2)", none},
        {"list<float2>[2](float2(1,2),float2(3,4))", none},
        {"list<double>[1](0.1)", none},
        {"list<double3>[1](double3(1,2,3))", none},
        {"list<string>[3](\"a,b\",\"\",\"(\")", none},
        {"list<ColorRGB>[1](ColorRGB(1,0,0))", none},
        {"list<ColorRGBA>[2](ColorRGBA(1,0,0,1),ColorRGBA(0,1,0,0.5))", none},
        {"list<SpotColor>[2](SpotColor(7|Red|1,0,0),SpotColor(0,1,0))", none},
        {"list<Matrix3f>[1](Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,2)))", none},
        {"list<Matrix4f>[1](Matrix4f(float4(1,0,0,0),float4(0,1,0,0),float4(0,0,1,0),float4(0,0,0,1)))", none},
        {"list<Matrix4d>[1](Matrix4d(double4(1,0,0,0),double4(0,1,0,0),double4(0,0,1,0),double4(0,0,0,1)))", none},
        {"list<Transform>[1](Transform(Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(0,0,1)))", none},
        {"list<Plugin>[1](Plugin())", none},
        {"Plugin()", none},
        {"list<struct{P}>[1](struct{P}(x=int(1),y=string(\"s\")))", none},
        // The type text of a list of matrices does not read back (brackets
        // are found by first and last occurrence): the list type is given.
        {"list<matrix<float>[1][2]>[1](matrix<float>[1][2](float(1),float(2)))",
         Type::makeList(matrixType(Type(Type::KindFloat), 1, 2), 1)},
        {"list[3](int(1),float(2),list<int>[1](3))", none},
        {"list<float>[0]()", none},
        {"list<enum{Mode}>[0]()", none},
        {"enum{Mode}(1)", mode},
        {"enum{Mode}(3)", mode},
        {"struct{Params}(a=int(1),b=float(2))", params},
        {"struct{Loose}(n=struct{Inner}(v=float(1)),m=list<int>[1](2))", none},
        {"matrix<float>[2][2](float(1),float(0),float(0),float(1))", none},
        {"matrix<string>[1][2](string(\"ab\"),string(\"\"))", none},
        {"custom{RoundTrip}(any text (x), \"y\")", opaque},
    };
    for (const auto& row : rows) {
        bool ok = false;
        const Value first = parseValue(row.text, row.type, &ok);
        // An ASSERT ends the test at the first row that cannot be read, because everything after
        // it works on that value.
        ASSERT_TRUE(ok) << row.text;
        ASSERT_FALSE(first.isEmpty()) << row.text;
        // The written text may differ from the row: "ColorRGBA(ColorRGB(1,0,0),0.5)" is written
        // with four plain components. That is why the checks below compare with this text and not
        // with row.text.
        const std::string written = first.toTypedString(&ok);
        EXPECT_TRUE(ok) << row.text << " written " << written;
        // Reads with the same given type as the first time, which the enum rows need again.
        const Value second = parseValue(written, row.type, &ok);
        EXPECT_TRUE(ok) << written;
        EXPECT_TRUE(first == second) << row.text << " written " << written;
        EXPECT_EQ(second.toTypedString(), written);
    }
    // A NaN reads back as a NaN, equal to nothing.
    bool ok = false;
    const Value nan = parseValue(Value::DataT<float>::create(std::nanf("")).toTypedString(&ok), Type(), &ok);
    EXPECT_TRUE(ok);
    // A NaN compares unequal even to itself, so the == used for the table above could not succeed
    // here.
    EXPECT_TRUE(std::isnan(*nan.get<float>()));
}

// In a locale with a decimal comma, 0.5 printed the local way would be "0,5", and the reader would
// split it into two elements.
TEST(ModuleValueTextTest, TextsDoNotDependOnTheLocale)
{
    // Stays in scope to the end of the test, so both the writing and the reading take place under
    // this locale.
    NumericLocale comma("de_DE.UTF-8");
    // Without the locale the checks below would pass without testing anything, so its absence
    // fails the test instead of skipping it.
    ASSERT_TRUE(comma.isActive()) << "de_DE.UTF-8 is missing: run scripts/install-deps.sh";
    const Value value =
        Value::DataT<std::vector<std::array<float, 2>>>::create({{0.5f, 1e-7f}}, Type::makeList(Type(Type::KindFloat2), 1));
    const std::string text = value.toTypedString();
    EXPECT_EQ(text, "list<float2>[1](float2(0.5,1.00000001e-07))");
    EXPECT_TRUE(parseValue(text, Type()) == value);
    // A reader that expected a decimal comma would stop at the point and give 2.
    EXPECT_TRUE(parseValue("double(2.5)", Type()) == Value::DataT<double>::create(2.5));
}

} // namespace
