#pragma once

namespace Ptv::MVXData::Content {
class Graph;
class Package;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// Whether every compositing graph of the package, at any folder depth, is
/// valid; the walk stops at the first graph that is not.
bool isPackageValid(const Ptv::MVXData::Content::Package& package);

/// Whether every atomic filter node of the graph names a filter of the node
/// library (exact identifier) and has at least one output. Instance, input
/// and output nodes are not checked.
bool isGraphValid(const Ptv::MVXData::Content::Graph& graph);

} // namespace Ptv::MVXDataControl
