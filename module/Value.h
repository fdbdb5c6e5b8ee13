#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "module/Type.h"

namespace boost {
class any;
}

namespace Ptv::Module {

class Enum;
class Plugin;

/// The typed value of the module layer: property defaults and values,
/// struct members, enum items, matrix cells and the elements of untyped
/// lists. A handle that owns at most one value record (`Value::Data`); the
/// record carries the value's complete Type in front of its payload, so a
/// value describes itself. Without a record the value is empty (its Type is
/// the empty type, kind 0), which differs from a "void" value. Copying
/// clones the record.
class Value
{
public:
    class Data;
    class DataVoid;
    template <typename T>
    class DataT;

    /// Default values hold at most this many bytes, counted over all they
    /// nest (`defaultBytes`): a type named by a stored text cannot make the
    /// default factory allocate more.
    static constexpr std::uint64_t maxDefaultBytes = std::uint64_t(64) << 20;
    /// The bytes that `copies` defaults of the type take, everything nested
    /// in them counted: 64 for each record (a list, a matrix cell, a struct
    /// member, a scalar) and the payload size of each list element; matrix
    /// cells are copies of the element's default, struct members are shared
    /// between copies. None when the count overflows 64 bits or the type
    /// nests deeper than `Type::maxTextDepth`.
    static std::optional<std::uint64_t> defaultBytes(const Type& type, std::uint64_t copies = 1);
    /// Whether `defaultBytes` stays within `maxDefaultBytes`.
    static bool defaultFits(const Type& type, std::uint64_t copies = 1);

    Value();
    /// Takes ownership of the record (null gives the empty value).
    explicit Value(std::unique_ptr<Data> data);
    /// The default value of the type (`createDefault`).
    explicit Value(const Type& type);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    bool isEmpty() const { return !m_data; }
    explicit operator bool() const { return bool(m_data); }
    const Data* getData() const { return m_data.get(); }
    Data* getData() { return m_data.get(); }
    /// Hands the record over; the value becomes empty.
    std::unique_ptr<Data> release();

    /// The record's Type; the empty type for an empty value.
    Type getType() const;
    /// The record's kind code; 0 for an empty value.
    int getKind() const;

    /// The payload when the record is a `DataT<T>`; null otherwise.
    template <typename T>
    const typename DataT<T>::Payload* get() const;
    template <typename T>
    typename DataT<T>::Payload* get();

    /// Both empty, or both holding records of which the first `equals` the
    /// second.
    friend bool operator==(const Value& a, const Value& b);

    // Defaults and construction.

    /// The default record of the type (see the kinds' defaults); none for
    /// the empty type, kinds outside 1 to 35, lists of void, lists, enums,
    /// structs or matrices, custom types without metadata and sizes beyond
    /// `maxDefaultBytes`.
    static std::unique_ptr<Data> makeDefaultData(Type type);
    /// A value holding `makeDefaultData` of the type (empty when none).
    static Value createDefault(Type type);
    /// A list record of the type holding `Type::getListSize` copies of
    /// `element` (for a list without an element type: clones of a Value).
    template <typename T>
    static std::unique_ptr<Data> makeListData(const Type& listType, const T& element);

    /// The module value of a package parameter value: bool, float vectors
    /// of 1 to 4, unsigned int (as the int of the same bits), int vectors of
    /// 1 to 4, std::string; anything else gives the empty value.
    static Value fromAny(const boost::any& any);
    /// A "Plugin" record holding the instance; its type names the
    /// instance's description, or is the empty type without an instance.
    static Value makePluginValue(std::shared_ptr<Plugin> plugin);
    /// An enum record of `Type::makeEnum` of the enum's description.
    static Value fromEnum(Enum value);

    /// `Struct::setMember` on the payload of a struct record; false for any
    /// other value.
    bool setStructMember(const std::string& path, const Value& value);
    /// `Enum::setValue` with an int on the payload of an enum record; false
    /// for any other value.
    bool setEnumValue(int value);

    // Limits of the numeric kinds, 6 "int" to 21 "double4" (`ValueLimits`):
    // a new record of the type's kind alone (modifier 0, no metadata); the
    // empty value for every other kind.

    static Value makeLowest(const Type& type);
    static Value makeHighest(const Type& type);
    /// The smallest positive normal number of a floating kind; the lowest
    /// value of an integer kind.
    static Value makeNumericMin(const Type& type);
    static Value makeZero(const Type& type);
    /// 10 for the integer kinds, 1 for the floating kinds.
    static Value makeDefaultRangeMax(const Type& type);
    /// False for a record of a floating kind (14 "float" to 21 "double4")
    /// with a component that is not a number or infinite; true for every
    /// other value, the empty one included.
    static bool isFinite(const Value& value);

    // Ordering (numeric and colour kinds only).

    /// Both non-empty and of equal types.
    static bool hasSameType(const Value& a, const Value& b);
    static bool lessThan(const Value& a, const Value& b);
    static bool lessOrEqual(const Value& a, const Value& b);
    static bool greaterThan(const Value& a, const Value& b);
    static bool greaterOrEqual(const Value& a, const Value& b);
    /// Whether a orders before b by the rule of a's kind; false unless both
    /// hold records of the same class.
    static bool compareData(const Value& a, const Value& b);
    /// `compareData(b, a)`.
    static bool compareDataGreater(const Value& a, const Value& b);
    /// Component-wise maximum and minimum of two values of the same type of
    /// kinds 6 to 23, with modifier 0 and no metadata; empty otherwise.
    static Value max(const Value& a, const Value& b);
    static Value min(const Value& a, const Value& b);

    // Text.

    /// The type text, "(", the value text and ")"; the value text alone when
    /// the type text is empty. `ok` (may be null) is false for an empty
    /// value and for a value whose text does not read back.
    std::string toTypedString(bool* ok = nullptr, bool quoteStrings = true) const;
    /// The value of a typed or bare value text; a type named by the text
    /// wins over `type`. Empty with `ok` false when the text does not read.
    static Value fromString(const std::string& text, const Type& type, bool* ok = nullptr);
    /// A custom value of the type read from text by its metadata; empty
    /// when the type has no metadata or the metadata refuses the text.
    static Value fromCustomText(const Type& type, const std::string& text);
    /// Hands the text to the record's metadata to read into the payload;
    /// false without record, payload address or metadata.
    bool readDataFromText(const std::string& text);
    /// The text the record's metadata writes for the payload; empty without
    /// record, payload address or metadata.
    std::string customToString() const;

private:
    std::unique_ptr<Data> m_data;
};

} // namespace Ptv::Module
