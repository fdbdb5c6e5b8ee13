#include "mvxdatacontrol/behavior/SyncFunctionType.h"

#include <algorithm>

#include <QString>

#include "core/Log.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;
using FunctionOfGraph = Ptv::MVXData::Content::Function;

namespace {

/// The function whose value holds the graph, or null.
FunctionOfGraph* syncFunctionOfGraph(const BaseObject* graph)
{
    const BaseObject* value = graph ? graph->parent() : nullptr;
    return value ? dynamic_cast<FunctionOfGraph*>(value->parent()) : nullptr;
}

} // namespace

bool SyncFunctionType::appliesTo(BaseObject* object)
{
    auto* function = ClassTest<FunctionOfGraph>::cast(object);
    return function && ClassTest<FuncGraph>::test(function->paramValue.child());
}

SyncFunctionType::SyncFunctionType()
{
    connect(this, &SyncFunctionType::onRootNodeChanged);
}

SyncFunctionType::~SyncFunctionType() = default;

void SyncFunctionType::attach(BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* function = dynamic_cast<FunctionOfGraph*>(object);
    auto* graph = function ? dynamic_cast<FuncGraph*>(function->paramValue.child()) : nullptr;
    if (!graph)
        return;
    graph->rootNode.addListener(*this);
    synchronize(*graph, *function, nullptr);
}

void SyncFunctionType::onRootNodeChanged(const Ptv::Data::DataMessage& message)
{
    BaseObject* attribute = message.object.get();
    auto* graph = attribute ? dynamic_cast<FuncGraph*>(attribute->parent()) : nullptr;
    if (FunctionOfGraph* function = syncFunctionOfGraph(graph))
        synchronize(*graph, *function, message.context);
}

void SyncFunctionType::onRootNodeTypeChanged(const Ptv::Data::DataMessage& message)
{
    BaseObject* attribute = message.object.get();
    auto* node = attribute ? dynamic_cast<FuncNode*>(attribute->parent()) : nullptr;
    BaseObject* list = node ? node->parent() : nullptr;
    auto* graph = list ? dynamic_cast<FuncGraph*>(list->parent()) : nullptr;
    FunctionOfGraph* function = syncFunctionOfGraph(graph);
    // An undo, a redo or a rollback brings back what was recorded, in step
    // or not.
    Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context);
    if (!function || !context || node->uid.value() != graph->rootNode.value())
        return;
    if (node->type.value() != function->type.value())
        function->type.setValue(*context, node->type.value());
}

void SyncFunctionType::synchronize(FuncGraph& graph, FunctionOfGraph& function, Ptv::Data::ModificationContext* context)
{
    const std::uint32_t root = graph.rootNode.value();
    std::uint32_t expected = NoRootType;
    FuncNode* rootNode = nullptr;
    if (root != 0) {
        for (FuncNode* node : graph.paramNodes.items()) {
            if (node->uid.value() == root) {
                rootNode = node;
                break;
            }
        }
        // The type of a function node's output is the node's value type.
        expected = rootNode ? rootNode->type.value() : 0;
    }
    // Each graph follows its own root node; a graph without one follows
    // none.
    followRoot(graph, rootNode ? &rootNode->type : nullptr);
    if (expected == function.type.value())
        return;
    if (Ptv::Data::ModificationContext* command = Ptv::Data::ModificationContext::ofCommand(context)) {
        function.type.setValue(*command, expected);
        return;
    }
    // An undo, a redo or a rollback brings back what was recorded, in step
    // or not.
    if (context)
        return;
    // Loading leaves the stored type; the mismatch is told to who asks for
    // information.
    Ptv::Core::Log::info(QStringLiteral("MVXDataControl/SyncFunctionType"),
                         QStringLiteral("Function type: %1 not synchronised with root node: %2 in function %3")
                             .arg(expected)
                             .arg(root)
                             .arg(UrlTools::getObjectUrl(&function)));
}

void SyncFunctionType::followRoot(FuncGraph& graph, BaseObject* rootType)
{
    // The previous watch of the graph (or of a dead graph at its address)
    // ends here.
    m_watches.erase(&graph);
    if (!rootType)
        return;
    if (m_watches.size() >= m_purgeAt) {
        purgeWatches();
        m_purgeAt = std::max<std::size_t>(64, 2 * m_watches.size());
    }
    RootWatch& watch = m_watches[&graph];
    watch.graph.reset(&graph);
    watch.watcher = std::make_unique<Ptv::Data::ListenerBridge<1, 2>>();
    watch.watcher->connect(this, &SyncFunctionType::onRootNodeTypeChanged);
    rootType->addListener(*watch.watcher);
}

void SyncFunctionType::purgeWatches()
{
    std::erase_if(m_watches, [](const auto& entry) { return !entry.second.graph; });
}

std::size_t SyncFunctionType::followedRootCount() const
{
    return std::size_t(std::count_if(m_watches.begin(), m_watches.end(),
                                     [](const auto& entry) { return entry.second.graph && entry.second.watcher; }));
}

} // namespace Ptv::MVXDataControl::Behavior
