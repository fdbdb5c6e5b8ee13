#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <boost/any.hpp>

#include <QString>

#include "data/Color.h"
#include "data/Vec.h"

namespace Ptv::MVXDataControl {

class PresetInputInfo;

/// The typed value of one graph input inside a preset that lives outside
/// the data tree (a presets file, a compiled assembly, a value on its way
/// into a parameter). Holds one of fourteen alternatives whose index is
/// fixed: 0 nothing, 1 bool, 2 unsigned int, 3-6 int vectors of 1-4
/// components, 7-10 float vectors, 11 RGB colour, 12 RGBA colour (with
/// optional spot colour), 13 text. Converts between the value text of
/// presets files, `boost::any`, value-type flags and presets-file type
/// indices. Every conversion that fails gives the empty value.
class PresetValue
{
public:
    using Color3 = Ptv::Data::Color<Ptv::Data::Vec<float, 3>>;
    using Color4 = Ptv::Data::Color<Ptv::Data::Vec<float, 4>>;
    using Storage = std::variant<std::monostate, bool, unsigned int, Ptv::Data::Vec<int, 1>, Ptv::Data::Vec<int, 2>,
                                 Ptv::Data::Vec<int, 3>, Ptv::Data::Vec<int, 4>, Ptv::Data::Vec<float, 1>,
                                 Ptv::Data::Vec<float, 2>, Ptv::Data::Vec<float, 3>, Ptv::Data::Vec<float, 4>,
                                 Color3, Color4, std::string>;

    /// Type index of "no value type" (also the index of flags without one).
    static constexpr unsigned int NoTypeIndex = 4294967295u;

    PresetValue() = default;
    template <typename T>
        requires std::is_constructible_v<Storage, T&&> && (!std::is_same_v<std::decay_t<T>, PresetValue>) &&
                 (!std::is_same_v<std::decay_t<T>, const char*>)
    PresetValue(T&& value) // NOLINT(google-explicit-constructor)
        : m_value(std::forward<T>(value))
    {
    }
    explicit PresetValue(const char* text);
    /// 1 to 4 elements give the vector of that size; any other size gives
    /// the empty value.
    explicit PresetValue(const std::vector<int>& components);
    explicit PresetValue(const std::vector<float>& components);

    std::size_t index() const { return m_value.index(); }
    const Storage& storage() const { return m_value; }
    /// The held value when it is a T, else null.
    template <typename T>
    const T* get() const
    {
        return std::get_if<T>(&m_value);
    }

    /// The value text: decimals joined by ","; floats in the %g form with 6
    /// significant digits when that reads back to the same float (more
    /// digits otherwise, never losing the value); colours followed by
    /// "|<book id>,<spot colour id>" when they have a book id; text as is.
    QString toString() const;
    /// Parses a value text for a value-type flag.
    static PresetValue parse(const QString& text, int typeFlags);
    /// The info's value text parsed for the flag (its own type is not read);
    /// an INTEGER1 value comes as an unsigned int with the same bits.
    static PresetValue fromString(const PresetInputInfo& info, int typeFlags);
    static PresetValue fromAny(const boost::any& value);
    /// An any holding the alternative's own type; empty for the empty value.
    boost::any toAny() const;
    int componentCount() const;

    bool isEmpty() const { return m_value.index() == 0; }
    bool isBool() const { return m_value.index() == 1; }
    bool isIntVector() const { return m_value.index() >= 3 && m_value.index() <= 6; }
    bool isFloatVector() const { return m_value.index() >= 7 && m_value.index() <= 10; }
    bool isNumeric() const { return m_value.index() >= 3 && m_value.index() <= 10; }
    bool isColor3() const { return m_value.index() == 11; }
    bool isColor4() const { return m_value.index() == 12; }
    bool isColor() const { return isColor3() || isColor4(); }
    bool isString() const { return m_value.index() == 13; }
    /// A colour with a book id and a spot colour id.
    bool hasSpotColor() const;
    /// The RGB colour, the RGBA colour without alpha, else a default colour.
    Color3 toColor3() const;

    friend bool operator==(const PresetValue& a, const PresetValue& b);
    friend bool operator!=(const PresetValue& a, const PresetValue& b) { return !(a == b); }

    /// Presets-file type index to value-type flag: 0-3 FLOAT1-4, 4 INTEGER1,
    /// 6 STRING, 8-10 INTEGER2-4; 0 for every other index.
    static int typeFlagsFromIndex(unsigned int index);
    /// The reverse, with BOOLEAN as 4 and 0x8000 as 6; `NoTypeIndex` for
    /// every other flag.
    static unsigned int indexFromTypeFlags(int flags);
    /// The flag of the held value (colours FLOAT3/FLOAT4, bool BOOLEAN,
    /// unsigned int INTEGER1 ...); the declared flag for an empty value or
    /// any other type.
    static int typeFlagsOfValue(int declaredFlags, const boost::any& value);

private:
    Storage m_value;
};

} // namespace Ptv::MVXDataControl
