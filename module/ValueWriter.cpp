/*
 * Turns module values into text and judges along the way whether that text would read back as the
 * same value. A WriterOutput carries the growing string and a flag through the writers; a refusal
 * clears the flag, but text may still be written after it. writerTyped puts the type text and
 * parentheses around writerValue, which picks a writer by kind, and enums, structs, matrices and
 * lists can lead back to writerTyped for what they hold. A WriterPlace goes down with each step
 * and tells what the reader knows there. Of the public functions, only valueToTypedString hands
 * the flag out.
 */
#include "module/ValueWriter.h"

#include <charconv>
#include <string_view>
#include <unordered_set>

#include "module/Plugin.h"
#include "module/TextConversion.h"
#include "module/ValueDataT.h"
#include "module/ValueParser.h"

namespace Ptv::Module {

namespace {

/// Where a text is written: whether strings are quoted, whether it sits
/// inside the elements of another value's text (where double quotes and
/// parentheses split elements), and whether the reader will know the
/// value's type (a list element or struct member is read with none).
struct WriterPlace
{
    // Looked at only for a value that is itself a string; the writers that go down into enum
    // items, struct members and matrix cells pass true whatever the caller chose.
    bool quote = true;
    // Once true it stays true for everything below: members, cells and elements are written with
    // true, and an enum hands its own setting on to its item's value.
    bool nested = false;
    // False makes writerTyped check that the type text alone identifies the type, and makes enums,
    // custom values and struct members without value refuse.
    bool typeKnown = true;
};

/// Appends value texts and notes whether what it wrote reads back.
class WriterOutput
{
public:
    explicit WriterOutput(std::string& text)
        : text(text)
    {
    }

    // Clears the flag and nothing else; the writer that calls it decides for itself whether to go
    // on writing.
    void refuse() { fits = false; }

    // Owned by the caller, so the string must outlive this object. Writers append to it and leave
    // what it already holds.
    std::string& text;
    // Nothing sets this back to true, so a single refusal deep inside a list or struct settles the
    // result for the whole value.
    bool fits = true;
};

// The payload inside the record, or null when the record is not of the class for T. The pointer
// refers into the record and is valid no longer than it. Payload need not be T itself: for
// std::vector<bool> it is a BitList.
template <typename T>
const typename Value::DataT<T>::Payload* writerPayload(const Value::Data& data)
{
    const auto* record = dynamic_cast<const Value::DataT<T>*>(&data);
    return record ? &record->value : nullptr;
}

/// Whether a text embedded as it is inside another value's elements keeps
/// those elements apart: no double quote, parentheses balanced.
bool writerEmbeds(std::string_view text)
{
    // Counts open parentheses. "a(b)c" goes 0, 1, 0 and passes; "(a" ends at 1 and fails; ")("
    // drops to -1 at its first character and fails there, although its parentheses are equal in
    // number.
    int depth = 0;
    for (const char c : text) {
        if (c == '"')
            return false;
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// As a plain function this is preferred to the integral template below for bool, which
// std::to_chars does not accept.
void writerNumber(WriterOutput& out, bool value)
{
    out.text += value ? "true" : "false";
}

template <typename T>
    requires std::is_integral_v<T>
void writerNumber(WriterOutput& out, T value)
{
    // Room for 32-bit numbers, whose longest text is "-2147483648" with 11 characters. A 64-bit
    // number can need 20, so the buffer has to grow before such a type is written here; the error
    // code of to_chars is not looked at.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.text.append(buffer, result.ptr);
}

// A separate overload keeps a float from being widened to double before it is formatted, which
// could bring out digits the float never had.
void writerNumber(WriterOutput& out, float value)
{
    appendFloat(out.text, value);
}

void writerNumber(WriterOutput& out, double value)
{
    appendDouble(out.text, value);
}

// Expects `values` to point at N or more consecutive elements. Commas go only between numbers, so
// three numbers give two commas and none trails.
template <typename T, std::size_t N>
void writerNumbers(WriterOutput& out, const T* values)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            out.text += ',';
        writerNumber(out, values[i]);
    }
}

void writerColor(WriterOutput& out, const ColorRGB& color)
{
    // Copied into an array because writerNumbers walks consecutive elements, which separate struct
    // members do not promise.
    const std::array<float, 3> channels{color.r, color.g, color.b};
    writerNumbers<float, 3>(out, channels.data());
}

void writerColor(WriterOutput& out, const ColorRGBA& color)
{
    const std::array<float, 4> channels{color.r, color.g, color.b, color.a};
    writerNumbers<float, 4>(out, channels.data());
}

// Leaves a parenthesis open: each caller has to append the matching ")" after the inner text.
void writerWrapOpen(WriterOutput& out, std::string_view typeText)
{
    // The reader ends a type text at its first "(" (a name may hold one).
    if (typeText.find('(') != std::string_view::npos)
        out.refuse();
    out.text += typeText;
    out.text += '(';
}

// Nothing is escaped, so a double quote in the text goes out as it is. Nested text is refused for
// a double quote anywhere. At the top level a"b is accepted with or without quoting, while an
// unquoted text that begins or ends with a double quote is refused.
void writerString(WriterOutput& out, const std::string& text, bool quote, bool nested)
{
    if (nested ? text.find('"') != std::string::npos
               : !quote && !text.empty() && (text.front() == '"' || text.back() == '"'))
        out.refuse();
    if (quote)
        out.text += '"';
    out.text += text;
    if (quote)
        out.text += '"';
}

// The short form needs both the identifier to be 0 and the name to be empty. Identifier 0 with the
// name "Red" still writes all parts, as in "0|Red|1,0,0". `nested` affects only the refusal, never
// the text.
void writerSpotColor(WriterOutput& out, const SpotColor& color, bool nested)
{
    if (color.identifier != 0 || !color.name.empty()) {
        // A name that holds "|" adds parts the reader refuses.
        if (color.name.find('|') != std::string::npos || (nested && !writerEmbeds(color.name)))
            out.refuse();
        writerNumber(out, color.identifier);
        out.text += '|';
        out.text += color.name;
        out.text += '|';
    }
    writerColor(out, color.color);
}

// For square matrices only: Rows serves as the number of rows and as the number of values in a
// row.
template <typename M, std::size_t Rows>
void writerRows(WriterOutput& out, const M& matrix, std::string_view rowType)
{
    for (std::size_t i = 0; i < Rows; ++i) {
        if (i > 0)
            out.text += ',';
        writerWrapOpen(out, rowType);
        // The values lie row after row, so row i starts at i * Rows; row 2 of a Matrix3f covers
        // values 6 to 8.
        writerNumbers<typename M::Row::value_type, Rows>(out, matrix.values.data() + i * Rows);
        out.text += ')';
    }
}

// The identity with vector 5,6,7 becomes
// "Matrix3f(float3(1,0,0),float3(0,1,0),float3(0,0,1)),float3(5,6,7)". The ")," in the middle
// closes the matrix part and separates it from the vector.
void writerTransform(WriterOutput& out, const Transform& transform)
{
    writerWrapOpen(out, "Matrix3f");
    writerRows<Matrix3f, 3>(out, transform.matrix, "float3");
    out.text += "),";
    writerWrapOpen(out, "float3");
    writerNumbers<float, 3>(out, transform.vector.data());
    out.text += ')';
}

// Declared ahead because the writers call each other in a circle: writerValue calls the enum,
// struct, matrix and list writers, and these call writerTyped, which calls writerValue.
void writerTyped(WriterOutput& out, const Value& value, const WriterPlace& place);
void writerValue(WriterOutput& out, const Value::Data& data, const WriterPlace& place);

/// Inside a list or a struct the reader has no type to fall back on: the
/// value's type text must name its kind (and a compound type in full).
bool writerTypeTextNames(const std::string& typeText, const Type& type)
{
    // Parses the type text back, so the test follows what the type parser makes of it.
    const Type read = Type::fromString(typeText);
    // A range test, which relies on the compound kinds being numbered without other kinds between
    // KindList and KindMatrix. For these the whole type must match, since the kind alone does not
    // tell the element type or the descriptor.
    if (type.getKind() >= Type::KindList && type.getKind() <= Type::KindMatrix)
        return read == type;
    // An empty type text fails even if it parses to the same kind.
    return !typeText.empty() && read.getKind() == type.getKind();
}

/// Whether a type text cuts or shields the elements it stands in: the
/// reader splits element texts at each "," outside double quotes and
/// parentheses, and takes each double quote for the start or end of a
/// quoted part, whatever braces hold them (a struct or enum name may hold
/// both).
bool writerTypeTextSplits(std::string_view typeText)
{
    return typeText.find_first_of(",\"") != std::string_view::npos;
}

// Writes an int item as its bare number and any other item as the typed text of its value. The
// enum's own type text is not written here; writerTyped or the list writer adds it.
void writerEnum(WriterOutput& out, const Enum& value, const WriterPlace& place)
{
    const std::shared_ptr<EnumDesc>& desc = value.getDesc();
    const EnumDesc::Item* item = value.getItem(value.getRawIndex());
    // Without a type at hand the reader knows no items of the enum.
    if (!item || !place.typeKnown)
        out.refuse();
    // Has to come before `desc` is used. An enum without a current item leaves no text at all.
    if (!item)
        return;
    // If the item type is int but no number can be had, the value is refused and falls through to
    // the typed text below.
    if (desc->getItemValueType().getKind() == Type::KindInt) {
        if (const std::optional<int> number = value.getIntValue()) {
            writerNumber(out, *number);
            return;
        }
        // The reader reads a number for an enum whose first item is one.
        out.refuse();
    }
    // String items are quoted even when the caller asked for unquoted strings. The item's type
    // counts as known here because an enum in a place without a type has been refused above.
    writerTyped(out, item->value, WriterPlace{true, place.nested, true});
}

void writerStruct(WriterOutput& out, const Struct& value, const WriterPlace& place)
{
    // The reader refuses the empty text of a struct of no members.
    if (value.getMembers().empty())
        out.refuse();
    // Views into the names held by the member descriptors, so no name is copied. An insert that
    // fails reveals a second member with the same name.
    std::unordered_set<std::string_view> names;
    bool first = true;
    for (const auto& member : value.getMembers()) {
        if (!first)
            out.text += ',';
        first = false;
        const std::string& name = member->desc->name;
        // The reader finds a name before the first "=", between commas, and
        // matches it with one member.
        if (name.find_first_of("=,()\"") != std::string::npos || trim(name).size() != name.size() ||
            !names.insert(name).second)
            out.refuse();
        out.text += name;
        // A member without value object leaves only its name: with a value for a and none for b
        // the text is "a=float3(1,2,3),b". The comma for the next member is still written, as
        // `first` is already cleared.
        if (!member->value) {
            if (!place.typeKnown)
                out.refuse();
            continue;
        }
        out.text += '=';
        // Refused, yet "name=" stays in the text. This differs from the branch above, where there
        // is no value object and no "=".
        if (member->value->isEmpty())
            out.refuse();
        // The member's own type text is the only clue to its type, hence false for typeKnown.
        writerTyped(out, *member->value, WriterPlace{true, true, false});
    }
}

void writerMatrix(WriterOutput& out, const Matrix& value)
{
    const std::shared_ptr<MatrixDesc>& desc = value.getDesc();
    // The number of cells must agree with the descriptor. When it does not, or there is no
    // descriptor, the cells at hand are still written.
    if (!desc || Matrix::cellCount(*desc) != value.getValues().size())
        out.refuse();
    bool first = true;
    for (const Value& cell : value.getValues()) {
        // Skipped before the separator is written, so an empty cell leaves no stray comma: three
        // cells with the middle one empty give two texts and one comma.
        if (cell.isEmpty()) {
            out.refuse();
            continue;
        }
        if (!first)
            out.text += ',';
        first = false;
        // Cells count as having a known type, so writerTyped does not check here that their type
        // text names the type.
        writerTyped(out, cell, WriterPlace{true, true, true});
    }
}

/// The elements of a list payload, each wrapped in `wrapType` when it is
/// not empty.
template <typename E>
void writerElements(WriterOutput& out, const std::vector<E>& elements, std::string_view wrapType, bool wrap)
{
    // About 13 characters per 32-bit number written (sign, nine digits,
    // point, exponent, separator).
    std::size_t perElement = 8;
    // For wrapped float3 elements of 12 bytes this gives 3 * 13 = 39, plus 6 + 2 for "float3" and
    // its parentheses, 47 in all; 1000 elements reserve 47000 characters.
    if constexpr (payloadKind<E> != 0 && !std::is_same_v<E, std::string>)
        perElement = (sizeof(E) + 3) / 4 * 13 + (wrap ? wrapType.size() + 2 : 0);
    // Tested once, since all elements share the same type text. An empty list never writes it and
    // is not refused for it.
    if (wrap && !elements.empty() && writerTypeTextSplits(wrapType))
        out.refuse();
    out.text.reserve(out.text.size() + elements.size() * perElement);
    bool first = true;
    for (const E& element : elements) {
        if (!first)
            out.text += ',';
        first = false;
        if (wrap)
            writerWrapOpen(out, wrapType);
        // Chosen at compile time. An element type without a branch of its own ends in the last
        // one, which needs the members of std::array, so a new type of another shape needs a
        // branch here.
        if constexpr (std::is_same_v<E, std::string>) {
            writerString(out, element, true, true);
        } else if constexpr (std::is_arithmetic_v<E>) {
            writerNumber(out, element);
        } else if constexpr (std::is_same_v<E, ColorRGB> || std::is_same_v<E, ColorRGBA>) {
            writerColor(out, element);
        } else if constexpr (std::is_same_v<E, SpotColor>) {
            writerSpotColor(out, element, true);
        } else if constexpr (std::is_same_v<E, Matrix3f>) {
            writerRows<Matrix3f, 3>(out, element, "float3");
        } else if constexpr (std::is_same_v<E, Matrix4f>) {
            writerRows<Matrix4f, 4>(out, element, "float4");
        } else if constexpr (std::is_same_v<E, Matrix4d>) {
            writerRows<Matrix4d, 4>(out, element, "double4");
        } else if constexpr (std::is_same_v<E, Transform>) {
            writerTransform(out, element);
        } else if constexpr (std::is_same_v<E, std::shared_ptr<Plugin>>) {
            // A null plug-in adds nothing between the separators or inside the wrapping and is not
            // refused.
            if (element) {
                out.refuse();
                out.text += element->toString();
            }
        } else if constexpr (std::is_same_v<E, Enum>) {
            // The reader gives each element the type it is wrapped in.
            if (wrap && Type::makeEnum(element.getDesc()).toString() != wrapType)
                out.refuse();
            // With typeKnown false writerEnum refuses every element, so a list that holds any enum
            // never reports that it reads back, though its text is complete.
            writerEnum(out, element, WriterPlace{true, true, false});
        } else if constexpr (std::is_same_v<E, Struct>) {
            if (wrap && Type::makeStruct(element.getDesc()).toString() != wrapType)
                out.refuse();
            writerStruct(out, element, WriterPlace{true, true, false});
        } else if constexpr (std::is_same_v<E, Matrix>) {
            writerMatrix(out, element);
        } else if constexpr (std::is_same_v<E, Value>) {
            if (element.isEmpty())
                out.refuse();
            // Each element brings its own type text, so the elements of one list may differ in
            // type.
            writerTyped(out, element, WriterPlace{true, true, false});
        } else {
            writerNumbers<typename E::value_type, std::tuple_size_v<E>>(out, element.data());
        }
        if (wrap)
            out.text += ')';
    }
}

// Takes the bits by index, as a BitList is not handled as a run of bool values that writerNumbers
// could walk.
void writerBits(WriterOutput& out, const BitList& bits)
{
    // Six characters are enough for the longest entry, "false,".
    out.text.reserve(out.text.size() + bits.size() * 6);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0)
            out.text += ',';
        writerNumber(out, bits[i]);
    }
}

// Takes no WriterPlace, because elements are nested and without a known type wherever the list
// itself stands.
void writerList(WriterOutput& out, const Value::Data& data)
{
    const Type elementType = data.getType().getListElementType();
    const int elementKind = elementType.getKind();
    // Scalars go out bare, as in "1,2,3"; other elements are wrapped, as in
    // "float2(1,2),float2(3,4)". Elements of the empty kind get no wrapping, there being no common
    // type to name.
    const bool wrap = elementKind != Type::KindEmpty && !isScalarKind(elementKind);
    const std::string wrapType = wrap ? elementType.toString() : std::string();
    // Elements are read back with no type to fall back on.
    if (wrap && !writerTypeTextNames(wrapType, elementType))
        out.refuse();
    // Turns the run-time kind into the compile-time type E. The result is false when no type
    // belongs to the kind, through the last argument, or when the record does not hold the payload
    // class that its type announces.
    const bool written = visitPayloadType(
        elementKind,
        [&]<typename E>() {
        if constexpr (std::is_same_v<E, bool>) {
            const BitList* bits = writerPayload<std::vector<bool>>(data);
            if (bits)
                writerBits(out, *bits);
            return bits != nullptr;
        } else {
            const std::vector<E>* elements = writerPayload<std::vector<E>>(data);
            if (elements)
                writerElements(out, *elements, wrapType, wrap);
            return elements != nullptr;
        }
        },
        false);
    // Lists of void, lists and custom elements have no element text.
    if (!written)
        out.refuse();
}

// Writes the value without its own type text. `place` matters only to strings, spot colours,
// enums, structs and custom values; the other kinds come out alike in every place.
void writerValue(WriterOutput& out, const Value::Data& data, const WriterPlace& place)
{
    const int kind = data.getKind();
    // Calls `write` with the payload when the record has the class of T.
    const auto with = [&]<typename T>(auto&& write) {
        // Guards against a record whose class does not fit its kind: it is refused and writes
        // nothing.
        if (const auto* payload = writerPayload<T>(data))
            write(*payload);
        else
            out.refuse();
    };
    switch (kind) {
    case Type::KindEmpty:
        // A plug-in value made without an instance has the empty type and
        // the empty text, which reads back with its type given.
        if (const auto* plugin = writerPayload<std::shared_ptr<Plugin>>(data); !plugin || *plugin)
            out.refuse();
        break;
    case Type::KindVoid:
        out.text += "void";
        break;
    case Type::KindBool:
        with.template operator()<bool>([&](bool v) { writerNumber(out, v); });
        break;
    case Type::KindInt:
        with.template operator()<int>([&](int v) { writerNumber(out, v); });
        break;
    case Type::KindUInt:
        with.template operator()<unsigned int>([&](unsigned int v) { writerNumber(out, v); });
        break;
    case Type::KindFloat:
        with.template operator()<float>([&](float v) { writerNumber(out, v); });
        break;
    case Type::KindDouble:
        with.template operator()<double>([&](double v) { writerNumber(out, v); });
        break;
    case Type::KindColorRGB:
        with.template operator()<ColorRGB>([&](const ColorRGB& v) { writerColor(out, v); });
        break;
    case Type::KindColorRGBA:
        with.template operator()<ColorRGBA>([&](const ColorRGBA& v) { writerColor(out, v); });
        break;
    case Type::KindSpotColor:
        with.template operator()<SpotColor>([&](const SpotColor& v) { writerSpotColor(out, v, place.nested); });
        break;
    case Type::KindMatrix3f:
        with.template operator()<Matrix3f>([&](const Matrix3f& v) { writerRows<Matrix3f, 3>(out, v, "float3"); });
        break;
    case Type::KindMatrix4f:
        with.template operator()<Matrix4f>([&](const Matrix4f& v) { writerRows<Matrix4f, 4>(out, v, "float4"); });
        break;
    case Type::KindMatrix4d:
        with.template operator()<Matrix4d>([&](const Matrix4d& v) { writerRows<Matrix4d, 4>(out, v, "double4"); });
        break;
    case Type::KindTransform:
        with.template operator()<Transform>([&](const Transform& v) { writerTransform(out, v); });
        break;
    case Type::KindString:
        with.template operator()<std::string>(
            [&](const std::string& v) { writerString(out, v, place.quote, place.nested); });
        break;
    case Type::KindPlugin:
        with.template operator()<std::shared_ptr<Plugin>>([&](const std::shared_ptr<Plugin>& v) {
            // A null instance is accepted and leaves the text empty.
            if (v) {
                // The reader takes no instance text.
                out.refuse();
                out.text += v->toString();
            }
        });
        break;
    case Type::KindList:
        writerList(out, data);
        break;
    case Type::KindEnum:
        with.template operator()<Enum>([&](const Enum& v) { writerEnum(out, v, place); });
        break;
    case Type::KindStruct:
        with.template operator()<Struct>([&](const Struct& v) { writerStruct(out, v, place); });
        break;
    case Type::KindMatrix:
        with.template operator()<Matrix>([&](const Matrix& v) { writerMatrix(out, v); });
        break;
    case Type::KindCustom: {
        // Without raw data the text is empty, and it still has to pass the comparison below.
        const void* payload = data.getRawData();
        const std::string text = payload ? data.getType().valueToString(payload) : std::string();
        // The reader reads a custom value only with its type given, through
        // its metadata; what the metadata cannot read back is lost.
        const Value reread = place.typeKnown ? Value::fromCustomText(data.getType(), text) : Value();
        if (reread.isEmpty() || !reread.getData()->equals(data) || (place.nested && !writerEmbeds(text)))
            out.refuse();
        out.text += text;
        break;
    }
    default:
        // Relies on the array kinds being numbered without a gap from KindBool2 to KindDouble4.
        // Kinds outside that range and without a case above are refused with no text.
        if (kind >= Type::KindBool2 && kind <= Type::KindDouble4) {
            const bool written = visitPayloadType(
                kind,
                [&]<typename T>() {
                // Keeps the array code from being compiled for payload types that have no tuple
                // size.
                if constexpr (ValueIsArray<T>::value) {
                    const T* payload = writerPayload<T>(data);
                    if (payload)
                        writerNumbers<typename T::value_type, std::tuple_size_v<T>>(out, payload->data());
                    return payload != nullptr;
                } else {
                    return false;
                }
                },
                false);
            if (!written)
                out.refuse();
        } else {
            out.refuse();
        }
        break;
    }
}

// Adds the type text to what writerValue writes. The checks before the writing only refuse; except
// for a value without data, the text is produced in full.
void writerTyped(WriterOutput& out, const Value& value, const WriterPlace& place)
{
    const Value::Data* data = value.getData();
    if (!data) {
        out.refuse();
        return;
    }
    const std::string typeText = data->getType().toString();
    if (!place.typeKnown && !writerTypeTextNames(typeText, data->getType()))
        out.refuse();
    // The reader takes the first "(" for the start of the value and matches
    // parentheses to find where a member or element ends: a type text that
    // holds one (in a struct or enum name) never reads back.
    if (typeText.find_first_of("()") != std::string::npos || (place.nested && writerTypeTextSplits(typeText)))
        out.refuse();
    // Without a type text there are no parentheses either, since "(...)" alone would name no type.
    if (typeText.empty()) {
        writerValue(out, *data, place);
        return;
    }
    writerWrapOpen(out, typeText);
    writerValue(out, *data, place);
    out.text += ')';
}

/// The text of one payload written on its own (the per-kind entries).
template <typename Write>
std::string writerText(Write&& write)
{
    // Declared before the output, which refers to it. The flag is dropped with the output, so
    // functions built on this helper cannot tell whether their text reads back.
    std::string text;
    WriterOutput out(text);
    write(out);
    return text;
}

} // namespace

// The outermost value is not nested and counts as having a known type; both change only on the way
// down.
std::string valueToTypedString(const Value& value, bool* ok, bool quoteStrings)
{
    std::string text;
    WriterOutput out(text);
    if (!value.isEmpty())
        writerTyped(out, value, WriterPlace{quoteStrings, false, true});
    if (ok)
        *ok = !value.isEmpty() && out.fits;
    return text;
}

// Refusals are lost here; a caller who needs to know whether the value reads back has to use
// valueToTypedString. A value without data gives an empty string.
std::string valueToString(const Value& value, bool quoteStrings)
{
    std::string text;
    WriterOutput out(text);
    if (const Value::Data* data = value.getData())
        writerValue(out, *data, WriterPlace{quoteStrings, false, true});
    return text;
}

std::string wrapTypeText(const std::string& typeText, const std::string& inner)
{
    return typeText.empty() ? inner : typeText + "(" + inner + ")";
}

std::string boolToString(bool value)
{
    return value ? "true" : "false";
}

// The body is not in the header, so other files can link only against the element types and sizes
// instantiated below. Another combination needs its own line there.
template <typename T, std::size_t N>
std::string arrayToString(const std::array<T, N>& value)
{
    return writerText([&](WriterOutput& out) { writerNumbers<T, N>(out, value.data()); });
}

#define PTV_MODULE_ARRAY_TEXT(T)                                                                                   \
    template std::string arrayToString(const std::array<T, 2>&);                                                   \
    template std::string arrayToString(const std::array<T, 3>&);                                                   \
    template std::string arrayToString(const std::array<T, 4>&);
PTV_MODULE_ARRAY_TEXT(bool)
PTV_MODULE_ARRAY_TEXT(int)
PTV_MODULE_ARRAY_TEXT(unsigned int)
PTV_MODULE_ARRAY_TEXT(float)
PTV_MODULE_ARRAY_TEXT(double)
#undef PTV_MODULE_ARRAY_TEXT

std::string colorToString(const ColorRGB& color)
{
    return writerText([&](WriterOutput& out) { writerColor(out, color); });
}

std::string colorToString(const ColorRGBA& color)
{
    return writerText([&](WriterOutput& out) { writerColor(out, color); });
}

std::string spotColorToString(const SpotColor& color)
{
    return writerText([&](WriterOutput& out) { writerSpotColor(out, color, false); });
}

std::string matrixToString(const Matrix3f& matrix)
{
    return writerText([&](WriterOutput& out) { writerRows<Matrix3f, 3>(out, matrix, "float3"); });
}

std::string matrixToString(const Matrix4f& matrix)
{
    return writerText([&](WriterOutput& out) { writerRows<Matrix4f, 4>(out, matrix, "float4"); });
}

std::string matrixToString(const Matrix4d& matrix)
{
    return writerText([&](WriterOutput& out) { writerRows<Matrix4d, 4>(out, matrix, "double4"); });
}

std::string matrixToString(const Matrix& matrix)
{
    // Empty cells are left out, so the text may hold fewer cells than the matrix.
    return writerText([&](WriterOutput& out) { writerMatrix(out, matrix); });
}

std::string transformToString(const Transform& transform)
{
    return writerText([&](WriterOutput& out) { writerTransform(out, transform); });
}

// Double quotes within the text are neither escaped nor reported.
std::string stringValueToString(const std::string& text, bool quote)
{
    return quote ? "\"" + text + "\"" : text;
}

std::string pluginToString(const std::shared_ptr<Plugin>& plugin)
{
    return plugin ? plugin->toString() : std::string();
}

std::string enumToString(const Enum& value)
{
    // The default place: strings quoted, not nested, type known.
    return writerText([&](WriterOutput& out) { writerEnum(out, value, WriterPlace()); });
}

std::string structToString(const Struct& value)
{
    return writerText([&](WriterOutput& out) { writerStruct(out, value, WriterPlace()); });
}

// The caller decides on wrapping here, while writerList derives it from the element kind. A
// BitList ignores both the element type and `wrap`.
template <typename L>
std::string listToString(const L& elements, const Type& elementType, bool wrap)
{
    return writerText([&](WriterOutput& out) {
        if constexpr (std::is_same_v<L, BitList>)
            writerBits(out, elements);
        else
            writerElements(out, elements, elementType.toString(), wrap);
    });
}

// Variadic because a type such as std::vector<std::array<int, 2>> holds a comma, which would
// otherwise split it into two macro arguments.
#define PTV_MODULE_LIST_TEXT(...) template std::string listToString(const __VA_ARGS__&, const Type&, bool);
// One line for each list payload that other files may pass; a new payload type fails to link until
// it is added.
PTV_MODULE_LIST_TEXT(BitList)
PTV_MODULE_LIST_TEXT(std::vector<Value>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<bool, 2>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<bool, 3>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<bool, 4>>)
PTV_MODULE_LIST_TEXT(std::vector<int>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<int, 2>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<int, 3>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<int, 4>>)
PTV_MODULE_LIST_TEXT(std::vector<unsigned int>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<unsigned int, 2>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<unsigned int, 3>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<unsigned int, 4>>)
PTV_MODULE_LIST_TEXT(std::vector<float>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<float, 2>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<float, 3>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<float, 4>>)
PTV_MODULE_LIST_TEXT(std::vector<double>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<double, 2>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<double, 3>>)
PTV_MODULE_LIST_TEXT(std::vector<std::array<double, 4>>)
PTV_MODULE_LIST_TEXT(std::vector<ColorRGB>)
PTV_MODULE_LIST_TEXT(std::vector<ColorRGBA>)
PTV_MODULE_LIST_TEXT(std::vector<SpotColor>)
PTV_MODULE_LIST_TEXT(std::vector<Matrix3f>)
PTV_MODULE_LIST_TEXT(std::vector<Matrix4f>)
PTV_MODULE_LIST_TEXT(std::vector<Matrix4d>)
PTV_MODULE_LIST_TEXT(std::vector<Transform>)
PTV_MODULE_LIST_TEXT(std::vector<std::string>)
PTV_MODULE_LIST_TEXT(std::vector<std::shared_ptr<Plugin>>)
PTV_MODULE_LIST_TEXT(std::vector<Enum>)
PTV_MODULE_LIST_TEXT(std::vector<Struct>)
PTV_MODULE_LIST_TEXT(std::vector<Matrix>)
#undef PTV_MODULE_LIST_TEXT

} // namespace Ptv::Module
