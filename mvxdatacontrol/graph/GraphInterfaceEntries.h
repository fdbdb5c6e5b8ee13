#pragma once

#include <QStringList>

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class CompInputBridge;
class CompNode;
class CompOutputBridge;
class Graph;
} // namespace Ptv::MVXData::Content

/// Graph inputs and outputs made from the input and output nodes of another
/// graph (when nodes are copied between graphs), and the order of object
/// URLs by the interface of their graphs. The removal of interface entries
/// and the links around removed nodes are in NodeRemoval.h.
namespace Ptv::MVXDataControl {

/// Adds to the target graph a copy of the input the source bridge stands
/// for, with a fresh uid and an identifier unique among the target's
/// inputs, and gives the target node a copy of the bridge naming it. Both
/// are undone with the modification. Nothing when the source graph has no
/// such input.
void createGraphInputFromNode(Ptv::MVXData::Content::Graph& target, const Ptv::MVXData::Content::CompInputBridge& source,
                              Ptv::MVXData::Content::CompNode& targetNode, Ptv::Data::ModificationContext& context);
/// The same for an output, with its root output while the target computes
/// its outputs (a copy of the source's root output, or a new one when the
/// source computes none).
void createGraphOutputFromNode(Ptv::MVXData::Content::Graph& target,
                               const Ptv::MVXData::Content::CompOutputBridge& source,
                               Ptv::MVXData::Content::CompNode& targetNode, Ptv::Data::ModificationContext& context);
/// The URLs that name no interface node first, in their order, then the
/// input nodes in the order of their graph's entry inputs, then the output
/// nodes in the order of their graph's outputs. A node whose graph has no
/// entry for it counts among the first.
QStringList sortUrlsByInterfaceOrder(const QStringList& urls);

} // namespace Ptv::MVXDataControl
