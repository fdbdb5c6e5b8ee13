/*
 * Tracks which node and output stand in for a requested one. The listener on the node's disabled
 * flag and connections calls update, which compares the fresh answer with the stored pair and
 * reports a difference; the signal is emitted just then.
 */
#include "mvxdatacontrol/graph/OutputForwarder.h"

#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/Connections.h"

namespace Ptv::MVXDataControl::DisableNodeHelper {

using Ptv::MVXData::Content::Node;

struct OutputForwarder::Impl
{
    NodeBox requested;
    NodeBox current;
    std::uint32_t requestedOutput = 0;
    std::uint32_t currentOutput = 0;
    Ptv::Data::ListenerBridge<8, 26> listener;
};

OutputForwarder::OutputForwarder(const NodeBox& node, std::uint32_t output)
    : QObject(nullptr)
    , m_impl(std::make_unique<Impl>())
{
    m_impl->requested = node;
    // Starting from the node itself gives a valid answer even when update returns early.
    m_impl->current = node;
    m_impl->requestedOutput = output;
    m_impl->currentOutput = output;
    m_impl->listener.connect([this](const Ptv::Data::DataMessage&) {
        if (update())
            Q_EMIT forwardedOutputChanged();
    });
    if (Node* data = node.get()) {
        data->disabled.addListener(m_impl->listener);
        data->connections.addListener(m_impl->listener);
    }
    update();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OutputForwarder::~OutputForwarder() = default;

std::pair<OutputForwarder::NodeBox, std::uint32_t> OutputForwarder::getForwardedOutput() const
{
    return {NodeBox(m_impl->current.get()), m_impl->currentOutput};
}

bool OutputForwarder::update()
{
    Node* node = m_impl->requested.get();
    // Outside the live tree the last answer is kept and no change is reported.
    if (!node || !node->isAttachedToRoot())
        return false;
    const std::optional<ForwardedOutput> forwarded = forwardedOutputOf(*node, m_impl->requestedOutput);
    if (forwarded && forwarded->sourceNode != node->uid.value()) {
        // The provider is a sibling of the node (the first with the uid).
        Node* source = findSiblingByUid(*node, forwarded->sourceNode);
        if (source) {
            // Both parts are compared, since a switch to another output of the same source is also
            // a change.
            if (m_impl->currentOutput == forwarded->sourceOutput && m_impl->current.get() == source)
                return false;
            m_impl->current = NodeBox(source);
            m_impl->currentOutput = forwarded->sourceOutput;
            return true;
        }
    }
    // Comparing the node is enough: whenever current is the requested node, currentOutput is the
    // requested output, as the two are set together.
    if (m_impl->current.get() == node)
        return false;
    m_impl->current = NodeBox(node);
    m_impl->currentOutput = m_impl->requestedOutput;
    return true;
}

} // namespace Ptv::MVXDataControl::DisableNodeHelper
