#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mvxdatacontrol/graph/NodeController.h"

namespace Ptv::MVXDataControl {

class InvalidationContext;

/// Base of the node controllers of every graph kind, between
/// `NodeController` and the concrete controllers: the node's side of
/// invalidation passes, variadic input families (template input plus
/// numbered copies, kept one beyond the highest connected member), link
/// hooks, output type spreading and pass-through routing. Changes
/// controller objects only, never the package data.
class BaseNodeController : public NodeController
{
public:
    using Route = std::pair<std::string, std::uint32_t>;
    using Routes = std::vector<Route>;

    /// Largest number a variadic copy may carry; higher numbers read from
    /// the file are ignored.
    static constexpr int MaxVariadicCopies = 256;

    BaseNodeController(GraphController* graphController, const NodeBox& node);
    ~BaseNodeController() override = 0;

    void onInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link) override;
    void onInputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link) override;

    /// The (input, output uid) pairs through which a disabled node passes
    /// its input on; no value when it cannot pass one through.
    virtual std::optional<Routes> getPassThroughRouting() const;
    /// A pass reached the node: announces it.
    virtual void onInvalidated(const InvalidationContext& context);
    /// A link arrived at `input` carrying `record`.
    virtual void updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                           Ptv::Data::ModificationContext* context);
    /// The type arriving at one of this node's inputs changed upstream.
    virtual void onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                              Ptv::Data::ModificationContext* context);
    /// Spreads this node's output type to the variable inputs downstream.
    virtual void propagateOutputType(Ptv::Data::ModificationContext* context);

    // ---- Invalidation -------------------------------------------------------
    /// Starts a pass at this node (nothing when the node is gone).
    void invalidate();
    void propagateInvalidation(const InvalidationContext& context);
    bool isReachedInPass(const InvalidationContext& context) const;
    void setLastInvalidationId(const InvalidationContext& context);
    std::uint64_t getLastInvalidationId() const { return m_lastInvalidationId; }
    bool isInvalidatedIn(const InvalidationContext& context) const;
    /// Walks downstream once per node: kind bit 1 stamps stale nodes, bit 2
    /// propagates the pass to nodes it has not reached. A slot of a reached
    /// node's announcement may delete node controllers, the graph's too:
    /// the walk passes over those.
    void notifyInvalidation(const InvalidationContext& context, int kind);
    /// The same walk from the nodes that read the given output connectors
    /// of this node only (all of them when null).
    void notifyInvalidation(const InvalidationContext& context, int kind,
                            const std::vector<OutputConnectorController*>* from);
    /// Reaches this node in the pass, then walks downstream (see
    /// `notifyInvalidation`), unless a slot of this node's announcement
    /// ended its controller.
    void invalidateInPass(const InvalidationContext& context, int kind);

    // ---- Variadic families --------------------------------------------------
    void addVariadicInputConnector(InputConnectorController* templateInput);
    void updateVariadicInputConnectors(ConnectionController* removedLink);
    /// Number of inputs of each family (template counted), by template.
    const std::map<std::string, int>& getVariadicFamilies() const { return m_families; }

    /// The graph controller is going away with all its node controllers:
    /// this one then leaves without a last invalidation.
    void setClosing() { m_closing = true; }
    /// Whether the node data is alive and hangs in the live tree.
    bool isNodeAlive() const;
    /// The controllers of the nodes fed by this node's outputs.
    std::vector<BaseNodeController*> downstreamNodeControllers() const;

    Ptv::Core::LazySignal<void(const InvalidationContext&)> invalidated;

protected:
    bool m_pendingUpdate = false;
    bool m_closing = false;

private:
    struct ReachedPass
    {
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> origin;
        std::uint64_t id = 0;
    };

    std::map<std::string, int> m_families;
    std::uint64_t m_lastInvalidationId;
    /// The last pass without an origin that reached the node (most passes
    /// have none), then those of each origin.
    ReachedPass m_reachedWithoutOrigin;
    std::unordered_map<const Ptv::Data::BaseObject*, ReachedPass> m_reachedPasses;
    /// Number of the last outermost downstream walk that visited the node.
    std::uint64_t m_visitedInWalk = 0;

    /// Numbers of the outermost downstream walks, and walks under way.
    static inline std::uint64_t s_walkNumber = 0;
    static inline int s_walksRunning = 0;
    Ptv::Data::ListenerBridge<8, 1> m_layoutListener;
};

} // namespace Ptv::MVXDataControl
