#pragma once

#include <functional>
#include <string>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"

namespace Zel::ModuleDataControl {

/// Whether the node holding the implementation has a connection on the
/// input of the name.
bool isInputConnected(const std::string& inputName, const Ptv::Data::BaseObject* implementation);
/// Whether the implementation has an output bridging of the identifier and
/// a node of the same graph reads that output of the node.
bool isOutputConnected(const std::string& outputIdentifier,
                       const Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance* implementation);

/// Makes the parameter operand of one graph input (owned by the caller).
using GraphInputOperandFactory =
    std::function<Zel::MDLData::Content::MDLOperandBase*(const Zel::MDLData::Content::MDLInput&)>;

/// A new graph-instance implementation of the graph (owned by the
/// caller): the graph's object URL as path when it hangs in the live tree,
/// one parameter per graph input (made by the factory, named after the
/// input), one output bridging per graph output (its node uid and
/// identifier).
Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance*
createGraphInstanceImplementation(const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>& graph,
                                  const GraphInputOperandFactory& factory);

} // namespace Zel::ModuleDataControl
