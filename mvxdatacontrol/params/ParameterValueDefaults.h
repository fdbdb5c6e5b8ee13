#pragma once

#include <boost/any.hpp>

namespace Ptv::MVXData::Content {
class ParamInput;
}

namespace Ptv::MVXDataControl {

/// The neutral value of a value-type word: an empty text for STRING and
/// path, black with zero alpha for COLOR, 0 for GRAYSCALE, 1 in every
/// component of the other number types, false for BOOLEAN; the first bit
/// that matches decides. Empty for a word with none of these bits.
boost::any getDefaultValueForType(unsigned int type);

/// The default value of a graph input when it holds one, else the neutral
/// value of its type.
boost::any getParameterValueOrDefault(const Ptv::MVXData::Content::ParamInput& input);

} // namespace Ptv::MVXDataControl
