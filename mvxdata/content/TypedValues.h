#pragma once

#include <string>

#include <boost/any.hpp>

#include <QStringView>

#include "data/Color.h"
#include "data/Vec.h"

/// Typed values of parameters and presets: a `boost::any` holding `bool`,
/// `Ptv::Data::Vec<int, N>`, `Ptv::Data::Vec<float, N>`, `std::string` or a
/// `Ptv::Data::Color` of three or four floats, named by a value-type flag of
/// `Ptv::MVXData::Desc::Type::TypeEnum`. Stateless free functions.
namespace Ptv::MVXData::Desc::Type {

/// Whether the flag names exactly one value type: BOOLEAN, INTEGER1 to
/// INTEGER4, FLOAT1 to FLOAT4 or STRING.
bool isSingleValueType(int type);

/// The flag of the held value: 16 to 128 for int vectors, 256 to 2048 for
/// float vectors, 4 for bool, 0x4000 for text, 1024 and 2048 for colours of
/// three and four floats; 0 for an empty value or any other type.
int typeOfValue(const boost::any& value);

/// Converts the value (of the source flag; a flag that is not a single value
/// type means "as held") to the class of the target flag. Same flags copy
/// the value; integer and float vectors convert component by component
/// (floats truncated toward zero, NaN giving 0 and values beyond the int
/// range the nearest int; missing components 0; a colour is read as its
/// vector). Every other pair, and a source flag that does not match the
/// held value, gives false and leaves the result untouched.
bool convertValue(boost::any& result, int targetType, const boost::any& value, int sourceType);

/// Reads a value of the flag from text, components split at the separator
/// (empty parts kept), numbers read in the C locale. False, result
/// untouched, when the text does not read. BOOLEAN accepts "true" and
/// "false" in any letter case and integers (0 is false); any other text,
/// the empty one included, does not read. INTEGER1 falls back to the whole
/// text read as an unsigned 32-bit number (same bits). FLOAT3, FLOAT4 and
/// COLOR (read as FLOAT4) may carry a spot colour after "|" as
/// "<book id><separator><colour id>", which gives a colour. STRING and
/// 0x8000 take the text as it is.
bool parseValue(QStringView text, int type, char separator, boost::any& result);

// Component readers of `parseValue`; each answers false (output untouched)
// when the text does not read.

/// An unsigned 32-bit number in base 10.
bool parseUnsigned(QStringView text, unsigned int& result);
/// A float in the C locale.
bool parseFloat(QStringView text, float& result);
/// The text in UTF-8.
void parseText(QStringView text, std::string& result);
/// Exactly N signed integers separated by the separator.
template <int N>
bool parseIntVector(QStringView text, char separator, Ptv::Data::Vec<int, N>& result);
/// Exactly N floats separated by the separator.
template <int N>
bool parseFloatVector(QStringView text, char separator, Ptv::Data::Vec<float, N>& result);

extern template bool parseIntVector<1>(QStringView, char, Ptv::Data::Vec<int, 1>&);
extern template bool parseIntVector<2>(QStringView, char, Ptv::Data::Vec<int, 2>&);
extern template bool parseIntVector<3>(QStringView, char, Ptv::Data::Vec<int, 3>&);
extern template bool parseIntVector<4>(QStringView, char, Ptv::Data::Vec<int, 4>&);
extern template bool parseFloatVector<1>(QStringView, char, Ptv::Data::Vec<float, 1>&);
extern template bool parseFloatVector<2>(QStringView, char, Ptv::Data::Vec<float, 2>&);
extern template bool parseFloatVector<3>(QStringView, char, Ptv::Data::Vec<float, 3>&);
extern template bool parseFloatVector<4>(QStringView, char, Ptv::Data::Vec<float, 4>&);

} // namespace Ptv::MVXData::Desc::Type
