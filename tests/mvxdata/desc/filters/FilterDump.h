// Stable text form of filter descriptions, compared with the golden tables
// under golden/.
#pragma once

#include <memory>
#include <string>

#include <boost/any.hpp>

namespace Ptv::MVXData::Desc {
struct Filter;
class ParametersSet;
} // namespace Ptv::MVXData::Desc

namespace FilterDump {

/// A default value as its holder type and components, e.g.
/// "Vec<float, 4> (0, 0, 0, 1)", "bool true", "uint 0"; "none" when empty.
std::string dumpDefault(const boost::any& value);

/// Every field of a set and of its parameters, parameters in order.
std::string dumpSet(const Ptv::MVXData::Desc::ParametersSet& set);

/// The filter record and its sets in order; the common set (kind 0) only
/// by the identifiers of its parameters, as every filter carries an equal
/// one.
std::string dumpFilter(const Ptv::MVXData::Desc::Filter& filter);

} // namespace FilterDump
