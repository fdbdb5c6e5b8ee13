/*
 * Turns text into module values by recursive descent over string views. `parserValue` cuts a text
 * into type and value text, settles the type and hands the value text to the reader of that kind;
 * list, enum, struct and matrix readers call back into it for their parts. One `ParserNesting`
 * travels by reference through a whole read and bounds that recursion. Results carry an `ok` flag,
 * since an empty value can also be a good result. The public functions at the end wrap these
 * readers, each starting with a fresh nesting count.
 */
#include "module/ValueParser.h"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "module/TextConversion.h"

namespace Ptv::Module {

namespace {

using TextView = std::string_view;

bool parserIsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

TextView parserTrim(TextView text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && parserIsTrimmed(text[begin]))
        ++begin;
    while (end > begin && parserIsTrimmed(text[end - 1]))
        --end;
    // A text of blanks only comes back whole, so a list text of one blank is one element and not
    // the empty list.
    return begin == end ? text : text.substr(begin, end - begin);
}

// "float3(1,2,3)" gives "float3" and "1,2,3", while "5" and "(5)" both give an empty type text and
// "5". Taking the last ")" keeps nested parentheses inside the value text; whatever follows it is
// dropped. Both outputs are views into `text`, which has to outlive them.
bool parserSplitPrefix(TextView text, TextView& typeText, TextView& valueText)
{
    const std::size_t open = text.find('(');
    if (open == TextView::npos) {
        typeText = TextView();
        valueText = text;
        return true;
    }
    const std::size_t close = text.rfind(')');
    if (close == TextView::npos)
        return false;
    typeText = text.substr(0, open);
    // When the last ")" stands before the first "(", the value text runs to the end of the text.
    valueText = close < open ? text.substr(open + 1) : text.substr(open + 1, close - open - 1);
    return true;
}

/// The characters that split element texts or shield them.
constexpr std::array<bool, 256> parserSeparating = [] {
    // One table lookup lets the scan pass over ordinary characters. The index goes through
    // `unsigned char` because a plain `char` may be negative.
    std::array<bool, 256> table{};
    for (const char c : {'"', '(', ')', ','})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

/// Hands each trimmed element text to `emit` (which answers whether to go
/// on); false for the empty text, unbalanced parentheses or a refusal.
template <typename Emit>
bool parserForEachElement(TextView text, Emit&& emit)
{
    if (text.empty())
        return false;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!parserSeparating[static_cast<unsigned char>(c)])
            continue;
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == ',' && depth == 0) {
                // Elements are emitted while the scan still runs, so `emit` may have seen some
                // before the parentheses prove unbalanced: "1,(2" emits "1" and then fails.
                // Callers have to discard what they gathered or accept a partial result.
                if (!emit(parserTrim(text.substr(start, i - start))))
                    return false;
                start = i + 1;
            }
        }
    }
    // The last element has no comma behind it and is emitted here; "1,2," therefore ends with an
    // empty third element.
    return depth == 0 && emit(parserTrim(text.substr(start)));
}

/// Exactly N element texts.
template <std::size_t N>
bool parserSplitExactly(TextView text, std::array<TextView, N>& elements)
{
    std::size_t count = 0;
    const bool split = parserForEachElement(text, [&](TextView element) {
        // Refusing the element after the Nth stops the scan before it writes past the array; too
        // few elements show in the count below.
        if (count == N)
            return false;
        elements[count++] = element;
        return true;
    });
    return split && count == N;
}

/// A type text read once for a run of elements that repeat it.
class ParserTypeCache
{
public:
    const Type& get(TextView typeText)
    {
        // `m_valid` makes the first call read its type even when the type text is empty and so
        // equals the initial `m_text`. The returned reference holds the new type after the next
        // call with another text.
        if (!m_valid || typeText != m_text) {
            m_text.assign(typeText);
            m_type = Type::fromString(m_text);
            m_valid = true;
        }
        return m_type;
    }

private:
    std::string m_text;
    Type m_type;
    bool m_valid = false;
};

// Typed forms of the base kinds.

bool parserPayload(TextView text, bool& out)
{
    bool ok = false;
    out = toBool(text, &ok);
    return ok;
}

// As in the other numeric forms, `out` is assigned even when the text does not read, so its
// content counts only when the result is true.
bool parserPayload(TextView text, int& out)
{
    bool ok = false;
    out = toInt(text, &ok);
    return ok;
}

bool parserPayload(TextView text, unsigned int& out)
{
    bool ok = false;
    out = toUInt(text, &ok);
    return ok;
}

bool parserPayload(TextView text, float& out)
{
    bool ok = false;
    out = toFloat(text, &ok);
    return ok;
}

bool parserPayload(TextView text, double& out)
{
    bool ok = false;
    out = toDouble(text, &ok);
    return ok;
}

// Takes at most one quote off each end, each on its own, and does not fail. The second emptiness
// test matters for a text of a single quote, which is empty once the front is cut.
bool parserPayload(TextView text, std::string& out)
{
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    out.assign(text);
    return true;
}

// The scalar overloads have to be declared above this template: for numbers and bools its inner
// call finds them by ordinary lookup only, as the argument types bring in no namespace but `std`.
// On failure the elements already read stay in `out`.
template <typename T, std::size_t N>
bool parserPayload(TextView text, std::array<T, N>& out)
{
    std::array<TextView, N> elements;
    if (!parserSplitExactly(text, elements))
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!parserPayload(elements[i], out[i]))
            return false;
    }
    return true;
}

bool parserColorComponent(TextView text, float& out)
{
    bool ok = false;
    // Read as double and narrowed by hand, because converting a double outside the float range is
    // undefined in C++. "1e39" becomes infinity; a NaN fails both comparisons and is converted as
    // it is.
    const double value = toDouble(text, &ok);
    // Out of the float range the narrowing gives the infinity of its sign.
    if (value > double(std::numeric_limits<float>::max()))
        out = std::numeric_limits<float>::infinity();
    else if (value < -double(std::numeric_limits<float>::max()))
        out = -std::numeric_limits<float>::infinity();
    else
        out = float(value);
    return ok;
}

bool parserPayload(TextView text, ColorRGB& out)
{
    std::array<TextView, 3> elements;
    return parserSplitExactly(text, elements) && parserColorComponent(elements[0], out.r) &&
           parserColorComponent(elements[1], out.g) && parserColorComponent(elements[2], out.b);
}

/// The value text of a self-typed part whose type is of the kind (any
/// modifier).
bool parserSelfTyped(TextView text, int kind, TextView& valueText)
{
    // A bare text fails here, since the part has to name its type. `valueText` may be set even
    // when the answer is false.
    TextView typeText;
    return parserSplitPrefix(text, typeText, valueText) && !typeText.empty() &&
           Type::fromString(std::string(typeText)).getKind() == kind;
}

// Accepts two shapes: four plain components, or an RGB colour that names its own type followed by
// an alpha. The count tells them apart, so three plain components fail.
bool parserPayload(TextView text, ColorRGBA& out)
{
    std::array<TextView, 4> elements;
    std::size_t count = 0;
    const bool split = parserForEachElement(text, [&](TextView element) {
        if (count == elements.size())
            return false;
        elements[count++] = element;
        return true;
    });
    if (!split)
        return false;
    if (count == 4) {
        return parserColorComponent(elements[0], out.r) && parserColorComponent(elements[1], out.g) &&
               parserColorComponent(elements[2], out.b) && parserColorComponent(elements[3], out.a);
    }
    TextView rgbText;
    ColorRGB rgb;
    if (count != 2 || !parserSelfTyped(elements[0], Type::KindColorRGB, rgbText) || !parserPayload(rgbText, rgb))
        return false;
    // The 0 only fills the alpha until the next line reads it from the second element.
    out = ColorRGBA(rgb, 0);
    return parserColorComponent(elements[1], out.a);
}

// Either a colour alone or identifier, name and colour split by "|". With a colour alone the
// identifier and name keep what the caller put there; with three parts they are already stored
// when the colour fails to read, which `parseAs` relies on.
bool parserPayload(TextView text, SpotColor& out)
{
    const std::vector<std::string> parts = splitString(text, '|', false);
    if (parts.size() != 1 && parts.size() != 3)
        return false;
    if (parts.size() == 3) {
        bool ok = false;
        out.identifier = toUInt(parts[0], &ok);
        if (!ok)
            return false;
        out.name = parts[1];
    }
    return parserPayload(parts.back(), out.color);
}

// Each row has to name its type, as in "float3(1,0,0)", and that type has to be of `rowKind`;
// plain numbers fail. Rows before a failing one are already set in `out`.
template <typename M>
bool parserRows(TextView text, M& out, int rowKind)
{
    std::array<TextView, M::rowCount> rows;
    if (!parserSplitExactly(text, rows))
        return false;
    for (std::size_t i = 0; i < M::rowCount; ++i) {
        TextView rowText;
        typename M::Row row;
        if (!parserSelfTyped(rows[i], rowKind, rowText) || !parserPayload(rowText, row))
            return false;
        out.setRow(i, row);
    }
    return true;
}

bool parserPayload(TextView text, Matrix3f& out)
{
    return parserRows(text, out, Type::KindFloat3);
}

bool parserPayload(TextView text, Matrix4f& out)
{
    return parserRows(text, out, Type::KindFloat4);
}

bool parserPayload(TextView text, Matrix4d& out)
{
    return parserRows(text, out, Type::KindDouble4);
}

// The matrix comes first and the vector second, both naming their types; the chain stops at the
// first part that fails.
bool parserPayload(TextView text, Transform& out)
{
    std::array<TextView, 2> parts;
    TextView matrixText;
    TextView vectorText;
    return parserSplitExactly(text, parts) && parserSelfTyped(parts[0], Type::KindMatrix3f, matrixText) &&
           parserPayload(matrixText, out.matrix) && parserSelfTyped(parts[1], Type::KindFloat3, vectorText) &&
           parserPayload(vectorText, out.vector);
}

/// Element payloads read plainly inside lists (bools aside).
template <typename T>
constexpr bool parserScalar = std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, float> ||
                              std::is_same_v<T, double> || std::is_same_v<T, std::string>;

/// The all-zero payload a typed form gives when it fails.
template <typename T>
T parserZero()
{
    // These classes get their zeros passed explicitly, whereas `T()` already zeroes plain numbers
    // and arrays of them.
    if constexpr (std::is_same_v<T, Matrix3f> || std::is_same_v<T, Matrix4f> || std::is_same_v<T, Matrix4d> ||
                  std::is_same_v<T, Transform> || std::is_same_v<T, ColorRGB>)
        return T(0);
    else if constexpr (std::is_same_v<T, ColorRGBA>)
        return T(0, 0, 0, 0);
    else
        return T();
}

/// How deep the reader is in nested values; once past `maxValueTextDepth`
/// the whole text fails, skipped struct members and matrix cells included.
struct ParserNesting
{
    int depth = 0;
    // Stays set once raised. `depth` falls again as levels end, so it could not tell an outer
    // struct or matrix, which tolerate parts that do not read, that one of them went too deep.
    bool exceeded = false;
};

/// One level deeper for as long as it lives.
class ParserLevel
{
public:
    explicit ParserLevel(ParserNesting& nesting)
        : m_nesting(nesting)
    {
        // The outermost value is level 1, so 64 nested levels read and the 65th raises the flag.
        // The destructor takes the level back in either case, which keeps the count balanced on
        // each return path.
        if (++m_nesting.depth > maxValueTextDepth)
            m_nesting.exceeded = true;
    }
    ~ParserLevel() { --m_nesting.depth; }
    ParserLevel(const ParserLevel&) = delete;
    ParserLevel& operator=(const ParserLevel&) = delete;

private:
    ParserNesting& m_nesting;
};

// Declared ahead because the element, enum, struct and matrix readers call it, and it calls them
// in turn.
Value parserValue(TextView text, const Type& expected, ParserNesting& nesting, bool& ok);

/// Reads an element that names its own type: the payload of the list's
/// element kind, read directly when the type text names that kind, else
/// through the general reader; an element of another record class fails.
template <typename T>
bool parserSelfTypedElement(TextView element, ParserTypeCache& types, ParserNesting& nesting, T& out)
{
    // Base kinds try the short way first, where the cache spares reading the same type text for
    // each element. Once the kind matches, a payload that does not read is final. An element such
    // as "(float3(1,2,3))" has an empty type text and goes on to the general reader.
    if constexpr (payloadKind<T> != 0) {
        TextView typeText;
        TextView valueText;
        if (parserSplitPrefix(element, typeText, valueText) && types.get(typeText).getKind() == payloadKind<T>)
            return parserPayload(valueText, out);
    }
    bool ok = false;
    // No expected type is passed, so the element has to name its own. The value is local, which is
    // why its payload can be moved out below.
    Value value = parserValue(element, Type(), nesting, ok);
    T* payload = ok ? value.get<T>() : nullptr;
    if (!payload)
        return false;
    out = std::move(*payload);
    return true;
}

// An empty text is a good, empty list, and has to be caught first because `parserForEachElement`
// refuses it. One element that does not read fails the whole list, and the half-filled one is
// replaced by an empty one.
template <typename T>
typename ValuePayloadStorage<std::vector<T>>::type parserList(TextView text, const Type& elementType,
                                                             ParserNesting& nesting, bool& ok)
{
    using List = typename ValuePayloadStorage<std::vector<T>>::type;
    ok = false;
    List list;
    if (text.empty()) {
        ok = true;
        return list;
    }
    // One pass counts the elements (and checks the parentheses), the second
    // reads them into the list sized once.
    std::size_t count = 0;
    if (!parserForEachElement(text, [&](TextView) {
            ++count;
            return true;
        }))
        return list;
    list.resize(count);
    ParserTypeCache types;
    std::size_t i = 0;
    const bool read = parserForEachElement(text, [&](TextView element) {
        bool elementRead = false;
        if constexpr (std::is_same_v<T, bool>) {
            // The bool list is written through `set`, so the element is first read into a local. A
            // failed read stores the bit too, but that list is then dropped.
            bool bit = false;
            elementRead = parserPayload(element, bit);
            list.set(i, bit);
        } else if constexpr (std::is_same_v<T, Value>) {
            // `elementType` matters in this branch only; it serves elements that name no type of
            // their own.
            list[i] = parserValue(element, elementType, nesting, elementRead);
        } else if constexpr (parserScalar<T>) {
            elementRead = parserPayload(element, list[i]);
        } else {
            elementRead = parserSelfTypedElement(element, types, nesting, list[i]);
        }
        ++i;
        return elementRead;
    });
    if (!read)
        return List();
    ok = true;
    return list;
}

// Needs a description with at least one item, since the item type decides how the text is read.
// Integer items are read straight from the number; other item types go through `parserValue` and
// count as a level.
Enum parserEnum(TextView text, const Type& type, ParserNesting& nesting, bool& ok)
{
    ok = false;
    const std::shared_ptr<EnumDesc> desc = type.getEnumDesc();
    if (text.empty() || !desc || desc->getItemCount() == 0)
        return Enum();
    const Type itemType = desc->getItemValueType();
    Value itemValue;
    if (itemType.getKind() == Type::KindInt) {
        int number = 0;
        if (!parserPayload(text, number))
            return Enum();
        itemValue = Value::DataT<int>::create(number);
    } else {
        bool read = false;
        itemValue = parserValue(text, itemType, nesting, read);
        if (!read)
            return Enum();
    }
    ok = true;
    return Enum(desc, itemValue);
}

// Lenient by member: an element without "=" or with an unreadable value is skipped, and that
// member keeps its default. The struct fails as a whole only for an empty text, unbalanced
// parentheses or nesting that is too deep.
Struct parserStruct(TextView text, const Type& type, ParserNesting& nesting, bool& ok)
{
    ok = false;
    std::vector<TextView> elements;
    if (!parserForEachElement(text, [&](TextView element) {
            elements.push_back(element);
            return true;
        }))
        return Struct();
    // Starts from the members of the description; the text then replaces their values or appends
    // members of its own.
    Struct result(type.getStructDesc());
    // The first member of each name, as `Struct::getMember` finds it.
    std::unordered_map<TextView, std::shared_ptr<Struct::Member>> members;
    for (const auto& member : result.getMembers())
        members.try_emplace(member->desc->name, member);
    for (const TextView element : elements) {
        // The first "=" ends the name and later ones belong to the value: "x=string(a=b)" is the
        // member x with the value text "string(a=b)". A blank before the "=" stays part of the
        // name.
        const std::size_t equals = element.find('=');
        if (element.empty() || equals == TextView::npos)
            continue;
        const TextView name = element.substr(0, equals);
        bool read = false;
        // No expected type is passed, so "x=5" is skipped while "x=int(5)" reads.
        Value value = parserValue(element.substr(equals + 1), Type(), nesting, read);
        if (nesting.exceeded)
            return Struct();
        if (!read)
            continue;
        // Appended members enter the map as well, so a repeated name replaces the earlier value:
        // "a=int(1),a=int(2)" leaves a single a holding 2.
        const auto found = members.find(name);
        if (found != members.end()) {
            // A new value object: the one shared with the description's
            // default stays as it is.
            found->second->value = std::make_shared<Value>(std::move(value));
            continue;
        }
        // The type has to be taken before the value is moved into the description below.
        Type memberType = value.getType();
        auto memberDesc = std::make_shared<StructDesc::Member>(std::string(name), std::move(memberType),
                                                               std::make_shared<Value>(std::move(value)));
        result.appendMember(memberDesc);
        members.try_emplace(memberDesc->name, result.getMembers().back());
    }
    ok = true;
    return result;
}

Matrix parserMatrix(TextView text, const Type& type, ParserNesting& nesting, bool& ok)
{
    ok = false;
    const std::shared_ptr<MatrixDesc> desc = type.getMatrixDesc();
    std::vector<TextView> elements;
    if (!desc || !parserForEachElement(text, [&](TextView element) {
            elements.push_back(element);
            return true;
        }))
        return Matrix();
    // The element count has to match the described cell count exactly, and this is settled before
    // a default is made or room reserved.
    if (Matrix::cellCount(*desc) != elements.size())
        return Matrix();
    // Cells are as many as the text holds; a cell that does not read as a
    // value of the element type (another type named by its own text, the
    // void value) keeps the default, and those copies stay within the
    // budget of a default.
    const Value cell = Value::createDefault(desc->element);
    std::vector<Value> values;
    values.reserve(elements.size());
    std::uint64_t defaulted = 0;
    for (const TextView element : elements) {
        bool read = false;
        Value value = parserValue(element, desc->element, nesting, read);
        // Has to come before the fallback to the default cell, which would otherwise turn a too
        // deeply nested cell into a good one.
        if (nesting.exceeded)
            return Matrix();
        read = read && !value.isEmpty() && value.getType() == desc->element;
        // The count rises only for cells that did not read, since `&&` skips the increment for the
        // others; the budget is thus asked again for each further default.
        if (!read && !Value::defaultFits(desc->element, ++defaulted))
            return Matrix();
        values.push_back(read ? std::move(value) : cell);
    }
    ok = true;
    return Matrix(desc, std::move(values));
}

Value parserList(TextView text, const Type& listType, const Type& expected, ParserNesting& nesting, bool& ok)
{
    const Type elementType = listType.getListElementType();
    // Custom elements are not split here: the whole text goes to `fromCustomText` with the type
    // the caller expected, and an empty result means failure.
    if (elementType.getKind() == Type::KindCustom) {
        Value value = Value::fromCustomText(expected, std::string(text));
        ok = !value.isEmpty();
        return value;
    }
    // Set before the dispatch, so an element kind that reaches no list reader ends as a failure.
    ok = false;
    return visitPayloadType(
        elementType.getKind(),
        [&]<typename T>() {
            auto elements = parserList<T>(text, elementType, nesting, ok);
            // The list type is handed on so that the value carries the type that was read, not one
            // derived from T.
            return ok ? Value::DataT<std::vector<T>>::create(std::move(elements), listType) : Value();
        },
        Value());
}

// The type named in the text wins; the expected type serves when there is none or when the type
// text gives the empty kind. So "(5)" with int expected reads as 5. `ok` starts false and is
// raised only where a kind was read.
Value parserValue(TextView text, const Type& expected, ParserNesting& nesting, bool& ok)
{
    ok = false;
    // Taken before any other work, and held until return so that all nested reads count on top of
    // it.
    const ParserLevel level(nesting);
    TextView typeText;
    TextView valueText;
    if (nesting.exceeded || !parserSplitPrefix(text, typeText, valueText))
        return Value();
    const Type prefix = typeText.empty() ? Type() : Type::fromString(std::string(typeText));
    Type type = prefix.getKind() != Type::KindEmpty ? prefix : expected;

    switch (type.getKind()) {
    case Type::KindEmpty: {
        // "(float3(1,2,3))": the value text names the type of its own.
        const std::size_t open = valueText.find('(');
        // Reached when neither the text nor the caller gives a type. For "(float3(1,2,3))" the
        // value text is "float3(1,2,3)", whose head names the kind; the read then starts again on
        // that text, one level deeper.
        if (open == TextView::npos || valueText.find(')') == TextView::npos)
            return Value();
        const int kind = Type::kindFromName(std::string(valueText.substr(0, open)));
        if (kind == Type::KindEmpty)
            return Value();
        // A compound kind named alone ("list", "struct") has no element,
        // size or description to read with, and its value would write a
        // type text that reads as no type: only a kind that is a whole
        // type is named so.
        const Type named(kind);
        if (Type::fromString(named.toString()) != named)
            return Value();
        return parserValue(valueText, named, nesting, ok);
    }
    case Type::KindVoid:
        // Success with an empty value: only `ok` tells this result from a failure.
        ok = valueText == "void";
        return Value();
    case Type::KindPlugin:
        if (!valueText.empty())
            return Value();
        ok = true;
        // A text that names its plug-in type ("Plugin()") gives a value of
        // that type, which writes that text again; read with its type given,
        // the empty text is the plug-in value made without an instance.
        if (prefix.getKind() == Type::KindPlugin)
            return Value::createDefault(prefix);
        return Value::makePluginValue(nullptr);
    case Type::KindList:
        return parserList(valueText, type, expected, nesting, ok);
    case Type::KindEnum: {
        // A type text that names an enum without items cannot be read with, so the caller's
        // expected type, when there is one, supplies the description.
        if (expected.getKind() != Type::KindEmpty && (!type.getEnumDesc() || type.getEnumDesc()->getItemCount() == 0))
            type = expected;
        Enum value = parserEnum(valueText, type, nesting, ok);
        return ok ? Value::fromEnum(std::move(value)) : Value();
    }
    case Type::KindStruct: {
        Struct value = parserStruct(valueText, type, nesting, ok);
        return ok ? Value::DataT<Struct>::create(std::move(value)) : Value();
    }
    case Type::KindMatrix: {
        Matrix value = parserMatrix(valueText, type, nesting, ok);
        return ok ? Value::DataT<Matrix>::create(std::move(value)) : Value();
    }
    case Type::KindCustom: {
        // As for custom lists, the expected type is passed and not the one the text named.
        Value value = Value::fromCustomText(expected, std::string(valueText));
        ok = !value.isEmpty();
        return value;
    }
    default:
        return visitPayloadType(
            type.getKind(),
            [&]<typename T>() {
                // Must be `if constexpr`: `parserPayload` has no overload for payload types
                // outside the base kinds, so the call would not compile for them.
                if constexpr (payloadKind<T> != 0) {
                    // Starting from zero matters for forms that do not write all of their payload,
                    // such as a spot colour given without identifier and name.
                    T payload = parserZero<T>();
                    ok = parserPayload(valueText, payload);
                    if (ok)
                        return Value::DataT<T>::create(std::move(payload));
                }
                return Value();
            },
            Value());
    }
}

} // namespace

Value parseValue(const std::string& text, const Type& type, bool* ok)
{
    bool read = false;
    ParserNesting nesting;
    Value value = parserValue(text, type, nesting, read);
    // The nesting flag has the last word over whatever the readers answered.
    read = read && !nesting.exceeded;
    if (ok)
        *ok = read;
    return read ? std::move(value) : Value();
}

bool splitTypePrefix(const std::string& text, std::string& typeText, std::string& valueText)
{
    TextView typeView;
    TextView valueView;
    if (!parserSplitPrefix(text, typeView, valueView))
        return false;
    // The views point into `text`, so `typeText` must not be the same string object: this first
    // assignment would change what `valueView` refers to.
    typeText.assign(typeView);
    valueText.assign(valueView);
    return true;
}

bool readTypePrefix(const std::string& text, Type& type, std::string& valueText)
{
    std::string typeText;
    if (!splitTypePrefix(text, typeText, valueText))
        return false;
    // True means only that the text could be cut; a type text that names no type still gives true,
    // so callers have to look at the kind of `type`.
    type = typeText.empty() ? Type() : Type::fromString(typeText);
    return true;
}

bool splitElements(const std::string& valueText, std::vector<std::string>& elements)
{
    // Elements are added behind those already in the vector, and the ones found before a failure
    // stay there.
    return parserForEachElement(valueText, [&](TextView element) {
        elements.emplace_back(element);
        return true;
    });
}

std::string trim(std::string text)
{
    // Cutting the right end first leaves fewer characters to shift when the left end is erased.
    trimRight(text);
    trimLeft(text);
    return text;
}

void trimLeft(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && parserIsTrimmed(text[begin]))
        ++begin;
    // Reaching the end means the text is blank throughout, or empty, and it is left alone.
    if (begin < text.size())
        text.erase(0, begin);
}

void trimRight(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && parserIsTrimmed(text[end - 1]))
        --end;
    if (end > 0)
        text.erase(end);
}

bool isScalarKind(int kind)
{
    // The run-time counterpart of `parserScalar` with bool added; the two have to name the same
    // kinds, or lists would be read differently from what this answers.
    return kind == Type::KindBool || kind == Type::KindInt || kind == Type::KindUInt || kind == Type::KindFloat ||
           kind == Type::KindDouble || kind == Type::KindString;
}

template <typename T>
T parseAs(const std::string& valueText, bool* ok)
{
    T payload = parserZero<T>();
    const bool read = parserPayload(valueText, payload);
    if (ok)
        *ok = read;
    // A spot colour is returned even after a failure, with what was read so far: the identifier
    // and name survive a bad colour. Other payloads may be half written and are replaced by zeros.
    if (read || std::is_same_v<T, SpotColor>)
        return payload;
    return parserZero<T>();
}

float parseColorComponent(const std::string& text, bool* ok)
{
    float component = 0;
    const bool read = parserColorComponent(text, component);
    if (ok)
        *ok = read;
    // The component is dropped on failure because `parserColorComponent` writes it even then.
    return read ? component : 0.0f;
}

Enum parseEnum(const std::string& valueText, const Type& type, bool* ok)
{
    bool read = false;
    ParserNesting nesting;
    Enum value = parserEnum(valueText, type, nesting, read);
    if (ok)
        *ok = read;
    return value;
}

Struct parseStruct(const std::string& valueText, const Type& type, bool* ok)
{
    bool read = false;
    // Levels are counted from the member values here, whereas `parseValue` already spends one on
    // the struct itself.
    ParserNesting nesting;
    Struct value = parserStruct(valueText, type, nesting, read);
    if (ok)
        *ok = read;
    return value;
}

Matrix parseMatrix(const std::string& valueText, const Type& type, bool* ok)
{
    bool read = false;
    ParserNesting nesting;
    Matrix value = parserMatrix(valueText, type, nesting, read);
    if (ok)
        *ok = read;
    return value;
}

// An empty value text gives an empty list with `ok` true. `elementType` has an effect only when T
// is `Value`; otherwise T alone decides how elements are read.
template <typename T>
typename ValuePayloadStorage<std::vector<T>>::type parseList(const std::string& valueText, const Type& elementType,
                                                             bool* ok)
{
    bool read = false;
    ParserNesting nesting;
    auto list = parserList<T>(valueText, elementType, nesting, read);
    if (ok)
        *ok = read;
    return list;
}

// The templates are defined in this source file, so each payload type that others use has to be
// instantiated here or it fails to link. The macros are variadic because a type such as
// `std::array<int, 2>` contains a comma.
#define PTV_MODULE_PARSE_AS(...) template __VA_ARGS__ parseAs<__VA_ARGS__>(const std::string&, bool*);
#define PTV_MODULE_PARSE_LIST(...)                                                                                \
    template typename ValuePayloadStorage<std::vector<__VA_ARGS__>>::type parseList<__VA_ARGS__>(const std::string&,     \
                                                                                               const Type&, bool*);
// The list instantiations go further than the `parseAs` ones: `Value`, plug-in, enum, struct and
// matrix elements have no plain `parseAs` form.
PTV_MODULE_PARSE_AS(bool)
PTV_MODULE_PARSE_AS(std::array<bool, 2>)
PTV_MODULE_PARSE_AS(std::array<bool, 3>)
PTV_MODULE_PARSE_AS(std::array<bool, 4>)
PTV_MODULE_PARSE_AS(int)
PTV_MODULE_PARSE_AS(std::array<int, 2>)
PTV_MODULE_PARSE_AS(std::array<int, 3>)
PTV_MODULE_PARSE_AS(std::array<int, 4>)
PTV_MODULE_PARSE_AS(unsigned int)
PTV_MODULE_PARSE_AS(std::array<unsigned int, 2>)
PTV_MODULE_PARSE_AS(std::array<unsigned int, 3>)
PTV_MODULE_PARSE_AS(std::array<unsigned int, 4>)
PTV_MODULE_PARSE_AS(float)
PTV_MODULE_PARSE_AS(std::array<float, 2>)
PTV_MODULE_PARSE_AS(std::array<float, 3>)
PTV_MODULE_PARSE_AS(std::array<float, 4>)
PTV_MODULE_PARSE_AS(double)
PTV_MODULE_PARSE_AS(std::array<double, 2>)
PTV_MODULE_PARSE_AS(std::array<double, 3>)
PTV_MODULE_PARSE_AS(std::array<double, 4>)
PTV_MODULE_PARSE_AS(ColorRGB)
PTV_MODULE_PARSE_AS(ColorRGBA)
PTV_MODULE_PARSE_AS(SpotColor)
PTV_MODULE_PARSE_AS(Matrix3f)
PTV_MODULE_PARSE_AS(Matrix4f)
PTV_MODULE_PARSE_AS(Matrix4d)
PTV_MODULE_PARSE_AS(Transform)
PTV_MODULE_PARSE_AS(std::string)
PTV_MODULE_PARSE_LIST(Value)
PTV_MODULE_PARSE_LIST(bool)
PTV_MODULE_PARSE_LIST(std::array<bool, 2>)
PTV_MODULE_PARSE_LIST(std::array<bool, 3>)
PTV_MODULE_PARSE_LIST(std::array<bool, 4>)
PTV_MODULE_PARSE_LIST(int)
PTV_MODULE_PARSE_LIST(std::array<int, 2>)
PTV_MODULE_PARSE_LIST(std::array<int, 3>)
PTV_MODULE_PARSE_LIST(std::array<int, 4>)
PTV_MODULE_PARSE_LIST(unsigned int)
PTV_MODULE_PARSE_LIST(std::array<unsigned int, 2>)
PTV_MODULE_PARSE_LIST(std::array<unsigned int, 3>)
PTV_MODULE_PARSE_LIST(std::array<unsigned int, 4>)
PTV_MODULE_PARSE_LIST(float)
PTV_MODULE_PARSE_LIST(std::array<float, 2>)
PTV_MODULE_PARSE_LIST(std::array<float, 3>)
PTV_MODULE_PARSE_LIST(std::array<float, 4>)
PTV_MODULE_PARSE_LIST(double)
PTV_MODULE_PARSE_LIST(std::array<double, 2>)
PTV_MODULE_PARSE_LIST(std::array<double, 3>)
PTV_MODULE_PARSE_LIST(std::array<double, 4>)
PTV_MODULE_PARSE_LIST(ColorRGB)
PTV_MODULE_PARSE_LIST(ColorRGBA)
PTV_MODULE_PARSE_LIST(SpotColor)
PTV_MODULE_PARSE_LIST(Matrix3f)
PTV_MODULE_PARSE_LIST(Matrix4f)
PTV_MODULE_PARSE_LIST(Matrix4d)
PTV_MODULE_PARSE_LIST(Transform)
PTV_MODULE_PARSE_LIST(std::string)
PTV_MODULE_PARSE_LIST(std::shared_ptr<Plugin>)
PTV_MODULE_PARSE_LIST(Enum)
PTV_MODULE_PARSE_LIST(Struct)
PTV_MODULE_PARSE_LIST(Matrix)
#undef PTV_MODULE_PARSE_LIST
#undef PTV_MODULE_PARSE_AS

} // namespace Ptv::Module
