#pragma once

#include <functional>
#include <vector>

namespace Zel::MDLData::Content {
class MDLGraph;
}

namespace Zel::ModuleDataControl {

/// Builds the controllers of module graphs that instance one another
/// deepest first, on a stack of its own: the controller of a graph whose
/// nodes instance other graphs is made once those graphs have theirs, so
/// that the description of an instancing node finds the instanced graph
/// complete and no build of a controller nests the build of another,
/// however long the chain. Each graph is visited once (a graph shared by
/// several instances, or met again through a cycle). A graph waiting on
/// the stack answers no controller, as a graph whose controller is being
/// made does: in a cycle, the node that closes it sees its graph missing,
/// as it would with one build inside the other.
class InstancedGraphBuilds
{
public:
    /// How a family of controllers keeps and makes the controller of a
    /// graph.
    struct Road
    {
        /// Whether the graph's controller is made (or being made) already.
        std::function<bool(Zel::MDLData::Content::MDLGraph&)> made;
        /// Makes the graph's controller.
        std::function<void(Zel::MDLData::Content::MDLGraph&)> make;
    };

    /// Called before the first controller of the graph is made: makes those
    /// of the graphs it instances (and that they instance), deepest first.
    /// Nothing when a preparation is under way on this thread, which takes
    /// the graphs it reaches in turn.
    static void prepare(Zel::MDLData::Content::MDLGraph* graph, const Road& road);
    /// Whether the graph waits on this thread's stack for its build.
    static bool isWaiting(const Zel::MDLData::Content::MDLGraph* graph);
    /// The live graphs that the graph's nodes instance, in node order, each
    /// once.
    static std::vector<Zel::MDLData::Content::MDLGraph*> instancedGraphs(const Zel::MDLData::Content::MDLGraph& graph);
};

} // namespace Zel::ModuleDataControl
