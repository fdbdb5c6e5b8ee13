#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mvxdata/desc/Filter.h"

namespace Ptv::MVXData::Content {
class CompNode;
class Graph;
class GraphOutput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXData::Desc {
struct Filter;
struct Parameter;
} // namespace Ptv::MVXData::Desc

/// The node-library description a graph-instance node makes for itself
/// from the graph it instances, and the parameter description of one graph
/// input (shared with the module descriptions of graphs).
namespace Ptv::MVXDataControl {

class ParamInputStruct;

/// Flag bits of the parameter descriptions made from graph inputs.
enum InstanceParameterFlags : int {
    InstancePrimaryInput = 32,
    InstanceUnclamped = 64,
    InstanceDropDown = 4194304,
};

/// A new parameter description of the graph input (the caller owns it): its
/// type, connectability, default, label (its identifier when it has none),
/// description and widget options; flag 32 for the primary input, 64 unless
/// the "clamp" option is on, and for a "dropdownlist" widget the drop-down
/// flag and one item per value and label pair of its "parameters" option
/// (the item equal to the default marked 3072). A default that is not an
/// integer marks no item.
Ptv::MVXData::Desc::Parameter* buildParameterDescFromInput(const ParamInputStruct& input, std::uint32_t primaryUid);

/// The description of an instance node: "compinstance" (kind 20) with the
/// common parameter set, then "__main__" "Instance Parameters" with one
/// parameter per input of the graph, and one output per output bridging of
/// the node ("Ghost Output Entry" for a bridging no graph output has). For
/// no graph, the ghost description ("Ghost Graph"): empty outputs per
/// bridging and a connectable colour input per link of the node.
/// The description's output for the output bridging of the uid and
/// identifier: described from the graph output found for its identifier,
/// or the ghost entry when none is.
Ptv::MVXData::Desc::Filter::Output describeInstanceOutput(std::uint32_t uid, const std::string& identifier,
                                                          const Ptv::MVXData::Content::GraphOutput* found);

std::shared_ptr<Ptv::MVXData::Desc::Filter> buildInstanceDescription(const Ptv::MVXData::Content::Graph* graph,
                                                                     const Ptv::MVXData::Content::CompNode& node);

} // namespace Ptv::MVXDataControl
