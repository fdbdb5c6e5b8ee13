// Invalidation passes and the variables a compositing graph's nodes read
// ($uvtile, $physicalsize, graph inputs), the graph's UV tile and default
// parent size, and their placement-target forms.
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include <QPointer>
#include <QStringList>

#include "core/ComponentsTable.h"
#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/data/PlacementTarget.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/InvalidationBatch.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/UVTileProvider.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;

// Maps the two values that name no single tile, undefined and allTiles, to tile (0,0), so that the
// usage recorder is given a concrete tile. Release and use must both go through here: a graph that
// goes from undefined to tile (1,0) releases (0,0) and uses (1,0).
Ptv::Core::UVTileCoordinate CompGraphController::recordedTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (tile == Ptv::Core::UVTileCoordinate::undefined || tile == Ptv::Core::UVTileCoordinate::allTiles)
        return {0, 0};
    return tile;
}

// Runs one pass over the whole node list under a fresh context. Returns false when a slot closed
// this controller on the way; the caller must then touch no member.
bool CompGraphController::invalidateAllNodes()
{
    InvalidationContext context;
    m_lastInvalidationId = context.getId();
    // Each node gets the pass id before the first one propagates, because propagation can run
    // slots that look at, or delete, nodes further down the list.
    for (NodeController* node : getNodeControllers()) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setLastInvalidationId(context);
    }
    return propagateToAllNodes(context);
}

// Reacts to an option whose new value is already stored. The nodes depending on it are invalidated
// first and the change is announced last, so listeners find the nodes already marked. Options
// other than the two handled here are just announced.
void CompGraphController::onOptionChanged(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("uvTile")) {
        const Ptv::Core::UVTileCoordinate tile = getUVTile();
        // m_uvTile still holds the tile applied last, while getUVTile reads the stored option.
        // Text that parses to the same tile therefore starts no pass.
        if (!(tile == m_uvTile)) {
            InvalidationContext pass{InvalidationContext::ObjectBox(m_graph.get())};
            bool open = true;
            // When one of the graph's own parameters is a function reading $uvtile, no single node
            // can be picked out as affected, so the whole list is invalidated.
            if (parametersUseVariable("$uvtile")) {
                setLastInvalidationId(pass);
                open = propagateToAllNodes(pass);
            } else {
                // Two memos are needed because a memo keeps one answer per graph. With a shared
                // one, the answer for $uvtile would be taken as the answer for path variables.
                VariableMemo memo;
                VariableMemo pathMemo;
                open = invalidateQualifyingNodes(pass, [&memo, &pathMemo](NodeController* node) {
                    return nodeUsesVariable("$uvtile", node, memo) || usesPathVariables(node, pathMemo);
                });
            }
            // The controller may be gone after the pass, so m_uvTile cannot even be read below
            // this point.
            if (!open)
                return;
            if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>()) {
                // The old tile has to be released before m_uvTile is overwritten below, since that
                // member is the record of which tile was in use.
                recorder->releaseTile(recordedTile(m_uvTile));
                recorder->useTile(recordedTile(tile));
            }
            // Stored before the announcement, so that a slot setting the tile again is compared
            // with the new tile and not with the old one.
            m_uvTile = tile;
            // A slot may close this controller.
            const Ptv::Core::LifeGuard alive(this);
            uvTileChanged();
            if (!alive)
                return;
        }
    } else if (name == QLatin1String("defaultParentSize")) {
        // No search for readers is made for the parent size: every node in the list is stamped and
        // propagated.
        InvalidationContext pass{InvalidationContext::ObjectBox(m_graph.get())};
        setLastInvalidationId(pass);
        if (!propagateToAllNodes(pass))
            return;
    }
    optionChanged(name, value);
}

// Attributes supply $physicalsize. If the graph's own parameters read it, the whole list is
// invalidated; otherwise only the live compositing nodes whose parameter functions contain it. The
// signal is sent only if this controller survived the pass.
void CompGraphController::onAttributesChanged()
{
    bool open = true;
    if (parametersUseVariable("$physicalsize")) {
        open = invalidateAllNodes();
    } else {
        InvalidationContext pass;
        VariableMemo memo;
        open = invalidateQualifyingNodes(pass, [&memo](NodeController* node) {
            auto* base = dynamic_cast<BaseNodeController*>(node);
            auto* comp = dynamic_cast<CompNodeController*>(node);
            return base && base->isNodeAlive() && comp && comp->parameterFunctionsContain("$physicalsize", memo);
        });
    }
    if (open)
        attributesChanged();
}

// Invalidates the nodes accepted by the test, all in the given pass. The test runs as the loop
// reaches each node, so slots of earlier nodes have already run by then. Returns whether this
// controller is still alive; if a slot threw, the first exception leaves instead of a result.
bool CompGraphController::invalidateQualifyingNodes(const InvalidationContext& context,
                                                   const std::function<bool(NodeController*)>& qualifies)
{
    // Each reached node announces the pass: a slot may delete node
    // controllers, or close this controller with all of them.
    const Ptv::Core::LifeGuard alive(this);
    // A slot's exception stops no later node: it leaves at the end.
    Ptv::Core::FirstFailure failure;
    for (const QPointer<NodeController>& node : guarded(getNodeControllers())) {
        if (!alive)
            break;
        // A node deleted by an earlier slot reads as null through its guarded pointer; the cast
        // then gives null and the node is skipped.
        auto* base = dynamic_cast<BaseNodeController*>(node.data());
        if (!base || !qualifies(base))
            continue;
        base->setLastInvalidationId(context);
        // An earlier node's invalidation may have reached this one downstream already. It is still
        // stamped above, but not invalidated a second time in the same pass.
        if (!base->isReachedInPass(context))
            failure.run([&] { base->invalidateInPass(context, 2); });
    }
    failure.rethrow();
    return bool(alive);
}

// Propagates from every node without a test. The nodes are not stamped here: callers give them the
// context's id first, through setLastInvalidationId or a loop of their own. Returns false once
// this controller is gone.
bool CompGraphController::propagateToAllNodes(const InvalidationContext& context)
{
    const Ptv::Core::LifeGuard alive(this);
    Ptv::Core::FirstFailure failure;
    for (const QPointer<NodeController>& node : guarded(getNodeControllers())) {
        if (!alive)
            break;
        if (auto* base = dynamic_cast<BaseNodeController*>(node.data()))
            failure.run([&] { base->propagateInvalidation(context); });
    }
    failure.rethrow();
    return bool(alive);
}

// Stamps the graph and its nodes with the pass id without propagating anything; a call to
// propagateToAllNodes with the same context has to follow for the pass to take effect.
void CompGraphController::setLastInvalidationId(const InvalidationContext& context)
{
    m_lastInvalidationId = context.getId();
    for (NodeController* node : getNodeControllers()) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setLastInvalidationId(context);
    }
}

// Invalidates just the nodes whose parameter functions contain the name. A graph that is gone or
// not attached to a root has nothing to invalidate, and the result is then true, because it tells
// whether the controller is alive and not whether a node was found.
bool CompGraphController::invalidateNodesUsingVariable(const std::string& name)
{
    Graph* data = m_graph.get();
    if (!data || !data->isAttachedToRoot())
        return true;
    InvalidationContext pass;
    VariableMemo memo;
    return invalidateQualifyingNodes(pass, [&memo, &name](NodeController* node) {
        auto* comp = dynamic_cast<CompNodeController*>(node);
        return comp && comp->parameterFunctionsContain(name, memo);
    });
}

// The returned pointer is to a member of the graph, so it is valid only as long as the graph; null
// when the graph is gone.
Ptv::Data::BaseObject* CompGraphController::graphParameters() const
{
    Graph* data = m_graph.get();
    return data ? &data->baseParameters : nullptr;
}

bool CompGraphController::parametersUseVariable(const std::string& name) const
{
    return parametersUseAnyVariable(VariableNames(name));
}

// Looks only at the graph's own parameters, not at its nodes. One walk answers for the whole set
// of names, and it stops at the first function that reads one of them.
bool CompGraphController::parametersUseAnyVariable(const VariableNames& names) const
{
    Graph* data = m_graph.get();
    if (!data)
        return false;
    VariableMemo memo;
    for (Ptv::Data::BaseObject* child : data->baseParameters) {
        // The static cast relies on baseParameters holding nothing but Parameter objects.
        auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
        // A parameter with a plain value has no function graph here and so cannot read a variable.
        auto* function = parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>();
        FuncGraphController* graph =
            function ? FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)) : nullptr;
        if (graph && graph->usesAnyVariable(names, memo))
            return true;
    }
    return false;
}

// For a single question. When many nodes are asked about the same name, use the overload with a
// memo, so that a graph instanced by several of them is walked once.
bool CompGraphController::nodeUsesVariable(const std::string& name, NodeController* node)
{
    VariableMemo memo;
    return nodeUsesVariable(name, node, memo);
}

// Asks the node's own parameter functions first, then the graph it references, if that is a
// compositing graph. The memo must be used for one name only, since its answers for graphs are not
// kept by name.
bool CompGraphController::nodeUsesVariable(const std::string& name, NodeController* node, VariableMemo& memo)
{
    auto* comp = dynamic_cast<CompNodeController*>(node);
    if (!comp)
        return false;
    if (comp->parameterFunctionsContain(name, memo))
        return true;
    auto* instanced = dynamic_cast<CompGraphController*>(comp->getReferencedGraphController());
    return instanced && instanced->graphUsesVariable(name, memo);
}

bool CompGraphController::graphUsesVariable(const std::string& name, VariableMemo& memo) const
{
    // Each instanced graph is looked at once per check; one reached again
    // while it is being looked at (a graph instancing itself) adds nothing.
    // The instanced graphs are walked with a stack of their own, however
    // deep the instances nest: an entry is a graph under way and the
    // position of its next reader.
    bool uses = false;
    // When begin refuses, this graph has either been answered already, with the answer now in
    // uses, or is still being walked further up.
    if (!memo.begin(this, uses))
        return uses;
    struct Step
    {
        const CompGraphController* graph;
        std::size_t next;
    };
    std::vector<Step> stack{{this, 0}};
    // Only the nodes that can read a variable are asked, through what was
    // kept of them: no type test, path lookup nor hop through the instance
    // node per step once the instanced graph is known.
    getVariableReadingNodes();
    while (!stack.empty() && !uses) {
        Step& step = stack.back();
        const CompGraphController* graph = step.graph;
        if (step.next >= graph->m_variableReaders.size()) {
            // The readers ran out without a hit, so the graph is recorded as not reading the
            // variable and the walk goes back to the graph that instanced it.
            memo.finish(graph, false);
            stack.pop_back();
            continue;
        }
        // Advanced before the reader is handled, so that the walk resumes at the next one after a
        // nested graph. If reader 0 is an instance, next is already 1 when the nested graph is
        // pushed, and the parent goes on with reader 1.
        const std::size_t i = step.next++;
        VariableReader& reader = graph->m_variableReaders[i];
        if (reader.functions && reader.node->parameterFunctionsContain(name, memo)) {
            uses = true;
            break;
        }
        if (!reader.instance)
            continue;
        // The kept controller is used only while it exists, still has its graph and was resolved
        // in the current epoch; otherwise the instance is resolved again.
        CompGraphController* instanced = reader.instanced.data();
        if (!instanced || reader.resolvedEpoch != CompInstanceNodeController::resolutionEpoch() ||
            !instanced->m_graph.get()) {
            instanced = graph->resolveVariableReader(i);
            if (!instanced)
                continue;
        }
        // An earlier instance walked that graph already and found nothing.
        if (graph->m_variableReaders[i].repeated)
            continue;
        bool known = false;
        if (!memo.begin(instanced, known)) {
            uses = known;
            continue;
        }
        // Brings the nested graph's reader list up to date before the walk indexes into it. The
        // push that follows may move the stack's entries, so step must not be used after it.
        instanced->getVariableReadingNodes();
        stack.push_back({instanced, 0});
    }
    // A reader found: every graph on the way to it reads the variable.
    for (const Step& step : stack)
        memo.finish(step.graph, true);
    return uses;
}

// Resolves the graph behind the reader at this position and keeps it with the epoch for later
// walks. The reader must be an instance; the caller checks that. Returns null when no graph is
// found.
CompGraphController* CompGraphController::resolveVariableReader(std::size_t position) const
{
    VariableReader& reader = m_variableReaders[position];
    CompGraphController* instanced = reader.instance->getInstancedGraphController();
    // Read after the resolution, which may have moved it.
    reader.resolvedEpoch = CompInstanceNodeController::resolutionEpoch();
    reader.instanced = instanced;
    reader.repeated = false;
    // Only the closest earlier readers are compared, so that a graph with
    // many instances does not cost their square.
    const std::size_t first = position > 64 ? position - 64 : 0;
    for (std::size_t j = first; instanced && j < position && !reader.repeated; ++j)
        reader.repeated = m_variableReaders[j].instance && m_variableReaders[j].instanced.data() == instanced;
    return instanced;
}

// Returns the kept list of nodes that can read a variable, rebuilt when the stamp is out of date
// or the node list has another version. The reference is to a member that a later call may refill,
// so do not hold it across changes to the graph.
const std::vector<CompGraphController::VariableReader>& CompGraphController::getVariableReadingNodes() const
{
    if (m_variableReadersStamp.isCurrent() && m_variableReadersVersion == getNodeListVersion())
        return m_variableReaders;
    // Taken before the walk: anything the walk itself changes makes the
    // next call read the nodes again.
    m_variableReadersStamp.take();
    m_variableReadersVersion = getNodeListVersion();
    m_variableReaders.clear();
    for (NodeController* node : getNodeControllers()) {
        auto* comp = dynamic_cast<CompNodeController*>(node);
        if (!comp)
            continue;
        // An instance stays a reader while its graph is not found: the
        // graph can come without the node list changing.
        VariableReader reader;
        reader.node = comp;
        reader.instance = dynamic_cast<CompInstanceNodeController*>(comp);
        // Kept as a flag so that an instance without parameter functions is followed into its
        // graph without being asked about functions at each walk.
        reader.functions = comp->hasParameterFunctions();
        if (reader.functions || reader.instance)
            m_variableReaders.push_back(std::move(reader));
    }
    return m_variableReaders;
}

bool CompGraphController::usesPathVariables(NodeController* node)
{
    VariableMemo memo;
    return usesPathVariables(node, memo);
}

// Tells whether a node depends on resource path variables. A plain compositing node answers for
// itself; an instance node is answered by the nodes of the graph it instances, however deep. The
// memo must not be shared with a question about a named variable.
bool CompGraphController::usesPathVariables(NodeController* node, VariableMemo& memo)
{
    auto* comp = dynamic_cast<CompNodeController*>(node);
    if (!comp)
        return false;
    auto* instance = dynamic_cast<CompInstanceNodeController*>(comp);
    if (!instance)
        return comp->usesResourcePathVariables();
    // The graphs behind nested instances are walked with a stack of their
    // own: an entry is a graph under way and the position of its next node.
    const auto enter = [&memo](CompInstanceNodeController* through, bool& known) -> CompGraphController* {
        CompGraphController* instanced = through->getInstancedGraphController();
        if (!instanced || !memo.begin(instanced, known))
            return nullptr;
        return instanced;
    };
    bool uses = false;
    CompGraphController* first = enter(instance, uses);
    if (!first)
        return uses;
    struct Step
    {
        CompGraphController* graph;
        qsizetype next;
    };
    std::vector<Step> stack{{first, 0}};
    while (!stack.empty() && !uses) {
        Step& step = stack.back();
        const QList<NodeController*>& nodes = step.graph->getNodeControllers();
        if (step.next >= nodes.size()) {
            memo.finish(step.graph, false);
            stack.pop_back();
            continue;
        }
        // The position moves on before a nested graph is pushed, so the walk continues after this
        // instance when it comes back.
        auto* inner = dynamic_cast<CompNodeController*>(nodes.at(step.next++));
        if (!inner)
            continue;
        auto* nested = dynamic_cast<CompInstanceNodeController*>(inner);
        if (!nested) {
            uses = inner->usesResourcePathVariables();
            continue;
        }
        bool known = false;
        if (CompGraphController* instanced = enter(nested, known))
            stack.push_back({instanced, 0});
        else
            uses = known;
    }
    // The stack is empty here unless a hit stopped the walk; the graphs left on it are the chain
    // leading to that hit.
    for (const Step& step : stack)
        memo.finish(step.graph, true);
    return uses;
}

// Visits the controllers of the functions that drive parameter values: the graph's own parameters
// first, then those of each node in list order. Functions without a controller are left out. For
// an instance node only the parameters set on the instance are visited, not the graph behind it.
void CompGraphController::forEachParameterFunction(const std::function<void(FuncGraphController&)>& visit) const
{
    auto collect = [&visit](Ptv::Data::BaseObject* parameters) {
        // Parameters arrive as a base object that may be null, as when the graph is gone; the cast
        // then fails and nothing is visited.
        auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(parameters);
        if (!list)
            return;
        for (Ptv::Data::BaseObject* child : *list) {
            auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(child);
            auto* function = parameter ? parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>() : nullptr;
            if (FuncGraphController* graph =
                    function ? FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)) : nullptr)
                visit(*graph);
        }
    };
    collect(graphParameters());
    for (NodeController* node : getNodeControllers()) {
        CompNode* data = dynamic_cast<CompNode*>(node->getNodeData());
        Ptv::Data::BaseObject* implementation = data ? data->compImplementation.child() : nullptr;
        if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation)) {
            collect(&filter->parameters);
            if (auto* filterController = dynamic_cast<CompFilterNodeController*>(node)) {
                // The functions an FX-map holds are not among the filter's parameters collected
                // above, so they are asked of the node's controller.
                for (Ptv::MVXData::Content::FuncGraph* function : filterController->getFxMapParameterFunctions()) {
                    if (FuncGraphController* graph =
                            FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)))
                        visit(*graph);
                }
            }
        }
        else if (auto* instance = dynamic_cast<Ptv::MVXData::Content::CompInstance*>(implementation))
            collect(&instance->parameters);
        else if (auto* input = dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation))
            collect(&input->parameters);
    }
}

QList<FuncNodeController*> CompGraphController::getNodesUsingVariable(const std::string& name) const
{
    QList<FuncNodeController*> readers;
    forEachParameterFunction([&readers, &name](FuncGraphController& graph) {
        readers.append(graph.getNodesUsingVariable(name));
    });
    return readers;
}

// Answers for all the names in one walk instead of one walk per name. A name nobody reads gets no
// entry: asked for a and b when only a is read, the map has the single key a, so look names up
// with find.
std::unordered_map<std::string, QList<FuncNodeController*>> CompGraphController::getNodesUsingVariables(
    const std::unordered_set<std::string>& names) const
{
    std::unordered_map<std::string, QList<FuncNodeController*>> readers;
    if (names.empty())
        return readers;
    forEachParameterFunction([&readers, &names](FuncGraphController& graph) {
        // As the graph's own search reads its nodes, each once.
        for (NodeController* node : graph.getNodeControllers()) {
            auto* function = dynamic_cast<FuncNodeController*>(node);
            const std::optional<std::string> read = function ? function->getReadVariable() : std::nullopt;
            if (read && names.count(*read) != 0)
                readers[*read].append(function);
        }
    });
    return readers;
}

// Only writes the option, as text; invalidation and the uvTileChanged signal belong to
// onOptionChanged. Setting the current tile again writes nothing.
void CompGraphController::setUVTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (tile == getUVTile() || !m_options)
        return;
    const QString text = QString::fromStdString(Ptv::Core::UVTileCoordinate::toString(tile));
    m_options->setOption(QStringLiteral("uvTile"), text);
}

// Reads the size from text of the form width, x, height: "2048x1024" gives 2048 by 1024. An absent
// or malformed option gives an invalid QSize, which callers can tell from a real size with
// isValid.
QSize CompGraphController::getDefaultParentSize() const
{
    if (!m_options)
        return {};
    const QString text = m_options->getOption(QStringLiteral("defaultParentSize"), QString()).toString();
    if (text.isEmpty())
        return {};
    // Empty parts are kept so that they fail the number check: "x512" splits into an empty part
    // and 512 and is rejected. "512" and "1x2x3" are rejected by the count of parts.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return {};
    bool widthOk = false;
    bool heightOk = false;
    const uint width = parts.at(0).toUInt(&widthOk, 10);
    const uint height = parts.at(1).toUInt(&heightOk, 10);
    if (!widthOk || !heightOk)
        return {};
    return QSize(int(width), int(height));
}

// Writes the form getDefaultParentSize parses; the two must change together. An invalid size and 0
// by 0 are ignored, so this call cannot clear the option.
void CompGraphController::setDefaultParentSize(const QSize& size)
{
    if (!size.isValid() || size.isNull() || !m_options)
        return;
    m_options->setOption(QStringLiteral("defaultParentSize"),
                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

// Accepts the graph itself or any object inside it. Null, an object outside a compositing graph
// and a graph without a controller all give an invalid size. The const cast serves the lookup
// only; the object is not changed.
QSize CompGraphController::getObjectDefaultParentSize(const Ptv::Data::BaseObject* object)
{
    auto* graph = dynamic_cast<Graph*>(const_cast<Ptv::Data::BaseObject*>(object));
    if (!graph && object)
        graph = Ptv::Data::findParent<Graph>(object);
    CompGraphController* controller = graph ? fromGraphBox(GraphBox(graph)) : nullptr;
    return controller ? controller->getDefaultParentSize() : QSize();
}

namespace {

/// The graph that is or holds the target's object, or null.
Graph* compGraphOfTarget(const PlacementTarget& target)
{
    Ptv::Data::BaseObject* object = target.targetObject();
    auto* graph = dynamic_cast<Graph*>(object);
    if (!graph && object)
        graph = Ptv::Data::findParent<Graph>(object);
    return graph;
}

CompGraphController* compGraphControllerOfTarget(const PlacementTarget& target)
{
    Graph* graph = compGraphOfTarget(target);
    return graph ? CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph)) : nullptr;
}

} // namespace

QSize CompGraphController::getTargetDefaultParentSize(const PlacementTarget& target)
{
    CompGraphController* controller = compGraphControllerOfTarget(target);
    return controller ? controller->getDefaultParentSize() : QSize();
}

void CompGraphController::setTargetDefaultParentSize(const PlacementTarget& target, const QSize& size)
{
    if (CompGraphController* controller = compGraphControllerOfTarget(target))
        controller->setDefaultParentSize(size);
}

void CompGraphController::setTargetUVTile(const PlacementTarget& target, const Ptv::Core::UVTileCoordinate& tile)
{
    if (CompGraphController* controller = compGraphControllerOfTarget(target))
        controller->setUVTile(tile);
}

// Picks a tile among those of the target's material map. The graph's current tile is kept if it is
// listed, otherwise the first one is taken: with (0,0) and (1,0) listed, a current (1,0) stays and
// a current (2,0) becomes (0,0). Without a graph, tiles or a controller the fallback is returned.
Ptv::Core::UVTileCoordinate CompGraphController::chooseUVTile(const PlacementTarget& target,
                                                              const Ptv::Core::UVTileCoordinate& fallback)
{
    Graph* graph = compGraphOfTarget(target);
    if (!graph)
        return fallback;
    const std::vector<Ptv::Core::UVTileCoordinate> tiles = UVTileProvider::getMaterialMapTiles(target);
    if (tiles.empty())
        return fallback;
    const CompGraphController* controller = fromGraphBox(GraphBox(graph));
    if (!controller)
        return fallback;
    const Ptv::Core::UVTileCoordinate current = controller->getUVTile();
    return std::find(tiles.begin(), tiles.end(), current) != tiles.end() ? current : tiles.front();
}

void CompGraphController::watchInput(std::uint32_t position)
{
    if (m_inputs)
        m_inputs->hearDefaultValue(position);
}

// Invalidates the nodes that read the input through its identifier, then announces the new value.
// An unknown uid is ignored.
void CompGraphController::onInputValueChanged(std::uint32_t uid)
{
    TweakInputController* input = m_inputs ? m_inputs->findInputByUid(uid) : nullptr;
    if (!input)
        return;
    const std::string name = input->getIdentifierStdString();
    // In a batch, the nodes reading it are found with those of the other
    // inputs changed meanwhile, once.
    if (!InvalidationBatch::holdVariable(*this, m_alive, name) && !invalidateVariableReaders({name}))
        return;
    inputValueChanged(input);
}

// Handles a set of names in one pass, so a node reading two changed inputs is tested and stamped
// once. Returns false only when this controller was closed during the pass; finding no reader
// gives true.
bool CompGraphController::invalidateVariableReaders(const std::unordered_set<std::string>& names)
{
    const VariableNames wanted(names);
    if (parametersUseAnyVariable(wanted)) {
        // Every node, which includes every reader.
        return invalidateAllNodes();
    }
    if (Graph* data = m_graph.get(); data && data->isAttachedToRoot()) {
        InvalidationContext pass;
        VariableMemo memo;
        return invalidateQualifyingNodes(pass, [&memo, &wanted](NodeController* node) {
            auto* comp = dynamic_cast<CompNodeController*>(node);
            return comp && comp->parameterFunctionsContainAny(wanted, memo);
        });
    }
    return true;
}

// Parses the stored option at each call, so it can be ahead of m_uvTile while onOptionChanged is
// still at work. Without options the tile is undefined.
Ptv::Core::UVTileCoordinate CompGraphController::getUVTile() const
{
    if (!m_options)
        return Ptv::Core::UVTileCoordinate::undefined;
    const QVariant option = m_options->getOption(QStringLiteral("uvTile"), QString());
    return Ptv::Core::UVTileCoordinate::fromString(option.toString().toStdString());
}

} // namespace Ptv::MVXDataControl
