/*
 * Builds the graphs that a graph instances before the graph itself, using an explicit stack
 * instead of nested builds. The caller supplies the tests and the build step through the road;
 * getCachedController passes itself as that step. Its nested calls to prepare return at once
 * because the thread's state is marked running, and isWaiting tells them which graphs are still on
 * the stack.
 */
#include "moduledatacontrol/InstancedGraphBuilds.h"

#include <cstddef>
#include <unordered_set>
#include <utility>

#include <QScopeGuard>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/FindParent.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "module/QualifiedName.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLGraph;

namespace {

/// The graphs of this thread's preparation that wait for their build.
struct Preparation
{
    bool running = false;
    std::unordered_set<const MDLGraph*> waiting;
};

Preparation& preparation()
{
    static thread_local Preparation state;
    return state;
}

/// One graph on the stack: the graphs it instances and the next to take.
struct Frame
{
    // Tracked pointers, since building one graph may remove others that are still listed here.
    Ptv::Data::DataPointerBox<MDLGraph> graph;
    std::vector<Ptv::Data::DataPointerBox<MDLGraph>> instanced;
    std::size_t next = 0;
};

Frame frameOf(MDLGraph* graph)
{
    Frame frame;
    frame.graph = Ptv::Data::DataPointerBox<MDLGraph>(graph);
    for (MDLGraph* instanced : InstancedGraphBuilds::instancedGraphs(*graph))
        frame.instanced.emplace_back(instanced);
    return frame;
}

} // namespace

std::vector<MDLGraph*> InstancedGraphBuilds::instancedGraphs(const MDLGraph& graph)
{
    std::vector<MDLGraph*> graphs;
    auto* root = Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(&graph);
    if (!root || !graph.isAttachedToRoot())
        return graphs;
    std::unordered_set<const MDLGraph*> seen;
    for (const auto* node : graph.nodes.items()) {
        const auto* instance =
            node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance>();
        if (!instance || instance->path.value().empty())
            continue;
        const QString url = QString::fromStdString(Ptv::Module::removeTrailingScope(instance->path.value()));
        auto* found = dynamic_cast<MDLGraph*>(Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, url).get());
        // Skips a graph that instances itself and keeps only the first of several instances of the
        // same graph.
        if (found && found != &graph && found->isAttachedToRoot() && seen.insert(found).second)
            graphs.push_back(found);
    }
    return graphs;
}

bool InstancedGraphBuilds::isWaiting(const MDLGraph* graph)
{
    const Preparation& state = preparation();
    return state.running && state.waiting.contains(graph);
}

void InstancedGraphBuilds::prepare(MDLGraph* graph, const Road& road)
{
    Preparation& state = preparation();
    if (state.running || !graph || !graph->isAttachedToRoot())
        return;
    state.running = true;
    // Resets the state on every way out, exceptions included; a leftover running flag would turn
    // later preparations on this thread into no-ops.
    const auto leave = qScopeGuard([&state] {
        state.running = false;
        state.waiting.clear();
    });
    // Depth first, a graph built once every graph it instances is: the
    // order in which builds nested in one another would end. The graph
    // asked for waits until the end: its own build follows this one.
    std::unordered_set<const MDLGraph*> visited{graph};
    std::vector<Frame> stack;
    stack.push_back(frameOf(graph));
    state.waiting.insert(graph);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.instanced.size()) {
            // The index advances before push_back below, which may reallocate the stack and
            // invalidate top.
            MDLGraph* next = top.instanced[top.next++].get();
            // Marking on first sight ends cycles and shares common graphs: if A instances B and C,
            // and both instance D, the builds run D, B, C, and A is left to the caller.
            if (!next || !next->isAttachedToRoot() || !visited.insert(next).second
                || road.made(*next))
                continue;
            state.waiting.insert(next);
            stack.push_back(frameOf(next));
            continue;
        }
        const Ptv::Data::DataPointerBox<MDLGraph> done = std::move(top.graph);
        stack.pop_back();
        if (stack.empty())
            break;
        // Has to precede make: getCachedController returns null for a graph that still counts as
        // waiting.
        state.waiting.erase(done.get());
        if (done && done->isAttachedToRoot())
            road.make(*done);
    }
}

} // namespace Zel::ModuleDataControl
