#pragma once

// Stable text forms of the node library's records, compared with the
// golden tables of NodeLibrary.golden.

#include <map>
#include <string>

#include <boost/any.hpp>

namespace Ptv::MVXData::Desc {
struct Parameter;
class ParametersSet;
class Filters;
class Functions;
} // namespace Ptv::MVXData::Desc

namespace DescDump {

/// Quoted text with \\, \" and control characters escaped.
std::string quote(const std::string& text);
/// "none" for an empty default, else the holder type and its components,
/// e.g. Vec<float,2>(1,1), unsigned(0), bool(true).
std::string defaultValue(const boost::any& value);

std::string parameter(const Ptv::MVXData::Desc::Parameter& parameter);
std::string parametersSet(const Ptv::MVXData::Desc::ParametersSet& set);
/// One line per registered filter, by kind.
std::string filterRegistry(const Ptv::MVXData::Desc::Filters& filters);
std::string functions(const Ptv::MVXData::Desc::Functions& functions);
std::string systemVariables();
std::string nodeColors();
std::string outputUsages();
std::string usageColorSpaceCodes();
std::string markupNames();

/// Sections of a golden file: "[name]" lines start a section, "#" lines
/// are comments.
std::map<std::string, std::string> readGolden(const std::string& path);

} // namespace DescDump
