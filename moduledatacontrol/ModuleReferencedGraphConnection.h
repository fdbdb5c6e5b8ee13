#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraph.h"
#include "module/IOType.h"

namespace Ptv::Module {
class PluginDesc;
}

namespace Zel::MDLData::Content {
class MDLGraphNode;
class MDLGraphNodeImplementationMDLGraphInstance;
} // namespace Zel::MDLData::Content

namespace Zel::ModuleDataControl {

class MDLGraphIsAliveChangeNotifier;
class ModuleGraphIOListener;
class ModuleGraphController;
class ModuleGraphPluginDescUpdater;
class ModuleNodeController;

/// What a node that instances another module graph keeps of that graph: it
/// follows whether a graph of the node's path URL is alive (and edits of
/// the path), keeps the node's description in step with the live graph,
/// relays the graph's identifier, label and description changes as the
/// node's `guiInfosChanged`, and gives the node a ghost description of
/// its connected inputs and outputs while the graph is missing. A live
/// graph whose controller is being built (the node closes a cycle of graphs
/// instancing one another) counts as missing until its controller is made;
/// the node follows it from then on. Owned by the node controller; the
/// description is the node controller's member.
class ModuleReferencedGraphConnection
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>;

    ModuleReferencedGraphConnection(ModuleNodeController& node, std::shared_ptr<Ptv::Module::PluginDesc>& pluginDesc);
    ~ModuleReferencedGraphConnection();
    ModuleReferencedGraphConnection(const ModuleReferencedGraphConnection&) = delete;
    ModuleReferencedGraphConnection& operator=(const ModuleReferencedGraphConnection&) = delete;

    /// The path of the node's graph-instance implementation; empty for other
    /// nodes.
    static std::string getReferencedGraphUrl(const Zel::MDLData::Content::MDLGraphNode* node);

    /// Follows the node's path from now on and connects to its graph.
    void start();
    /// (Re)starts following the graph of the URL; the notifier is kept when
    /// the URL is the one it follows.
    void setReferenceGraphPath(const std::string& url);
    void disconnectFromReferenceGraph();
    /// The graph the notifier follows; empty without notifier.
    GraphBox getReferencedGraph() const;
    /// The live referenced graph's controller; null otherwise.
    ModuleGraphController* getReferencedGraphController() const;
    const MDLGraphIsAliveChangeNotifier* getNotifier() const { return m_notifier.get(); }
    const ModuleGraphPluginDescUpdater* getUpdater() const { return m_updater.get(); }

    /// Replaces the inputs, then the outputs, of the description by those of
    /// the graph's IO records.
    static void rebuildPluginDescFromGraph(std::shared_ptr<Ptv::Module::PluginDesc>& desc,
                                           ModuleGraphController& graphController);
    /// Replaces the inputs (or outputs) of the description by those of the
    /// listener's records, in their order (the first of a name when several
    /// share it), and announces the table changed unless told not to. The
    /// caller holds the description.
    static void rebuildPluginDescTable(Ptv::Module::PluginDesc& desc, Ptv::Module::IOType type,
                                       const ModuleGraphIOListener& listener, bool announced = true);
    /// Makes the ghost description when there is none, and adds a ghost for
    /// every connected operand and output bridging it lacks.
    static void applyGhostGraph(std::shared_ptr<Ptv::Module::PluginDesc>& desc,
                                Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance& implementation);

    /// The controller of the graph has been made: the connections of this
    /// thread that follow the graph and could not have its controller
    /// (it was being built) connect to it now.
    static void graphControllerMade(const Zel::MDLData::Content::MDLGraph* graph);

private:
    void connectToReferenceGraph();
    /// Waits for the controller of the live graph (`graphControllerMade`).
    void waitForController(const Zel::MDLData::Content::MDLGraph* graph);
    void leaveControllerWait();
    void onAliveChanged(bool alive);

    ModuleNodeController& m_node;
    std::shared_ptr<Ptv::Module::PluginDesc>& m_pluginDesc;
    std::unique_ptr<MDLGraphIsAliveChangeNotifier> m_notifier;
    std::unique_ptr<ModuleGraphPluginDescUpdater> m_updater;
    boost::signals2::scoped_connection m_aliveConnection;
    std::vector<boost::signals2::scoped_connection> m_graphConnections;
    Ptv::Data::ListenerBridge<8, 2> m_instanceListener;
};

} // namespace Zel::ModuleDataControl
