#pragma once

#include <cstdint>

#include <boost/any.hpp>

namespace Ptv::MVXData::Content {
class CompNode;
class Graph;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class ParameterController;

/// The neutral value of a value-type word: an empty text for STRING and
/// path, black with zero alpha for COLOR, 0 for GRAYSCALE, 1 in every
/// component of the other number types, false for BOOLEAN; the first bit
/// that matches decides. Empty for a word with none of these bits.
boost::any getDefaultValueForType(unsigned int type);

/// The default value of a graph input when it holds one, else the neutral
/// value of its type.
boost::any getParameterValueOrDefault(const Ptv::MVXData::Content::ParamInput& input);

/// The uid of the graph's primary image input: the stored primary input
/// when it is a colour or greyscale input, else the first such input; 0
/// when the graph has none.
std::uint32_t getPrimaryInputUid(const Ptv::MVXData::Content::Graph& graph);

/// Whether the word names exactly one value type: 4, 16, 32, 64, 128, 256,
/// 512, 1024, 2048 or 0x4000 (path, colour, greyscale and combined words
/// are not).
bool isSingleValueType(unsigned int type);

/// The value type of a node's first output: COLOR gives FLOAT4, GRAYSCALE
/// FLOAT1, a single value type other than STRING itself; 0 for anything
/// else, a node without output and null.
unsigned int getFirstOutputValueType(const Ptv::MVXData::Content::CompNode* node);

/// The single value type a parameter of the word takes on the node: the
/// word itself when it is a single value type, else the bit of the word
/// that the node's first output type selects; 0 when none does.
unsigned int resolveValueType(unsigned int type, const Ptv::MVXData::Content::CompNode* node);

/// Whether the controller's parameter may be driven by a function graph: a
/// parameter of the main set, not marked "disableFunction", of a single
/// value type or of a word that shares a bit with the node's output value
/// type.
bool canBeFunctionDriven(const ParameterController* controller, const Ptv::MVXData::Content::CompNode* node);

} // namespace Ptv::MVXDataControl
