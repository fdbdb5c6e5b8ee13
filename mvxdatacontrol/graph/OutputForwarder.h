#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <QObject>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Node;
}

namespace Ptv::MVXDataControl::DisableNodeHelper {

/// Tells which node and output effectively provide one output of a node:
/// the node itself while it is enabled; while it is disabled, the sibling
/// node and output its routing passes through to that output (the node
/// itself when no routing or no fed input provides it). Follows the node's
/// disabled flag and connections.
class OutputForwarder : public QObject
{
    Q_OBJECT

public:
    using NodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Node>;

    /// Computes the provider once, without announcing it.
    OutputForwarder(const NodeBox& node, std::uint32_t output);
    ~OutputForwarder() override;
    OutputForwarder(const OutputForwarder&) = delete;
    OutputForwarder& operator=(const OutputForwarder&) = delete;

    /// The node and the output that provide the output now. A forwarder
    /// whose node died keeps its last answer.
    std::pair<NodeBox, std::uint32_t> getForwardedOutput() const;

Q_SIGNALS:
    void forwardedOutputChanged();

private:
    struct Impl;
    /// Computes the provider again; whether it changed.
    bool update();

    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl::DisableNodeHelper
