/*
 * Finds the graph concerned by an attach or a change message and passes it to the derived guard's
 * `check`, which holds the rule.
 */
#include "mvxdatacontrol/behavior/SyncGraph.h"

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::Graph;

bool SyncGraph::appliesTo(Ptv::Data::BaseObject* object)
{
    return ClassTest<Graph>::test(object);
}

SyncGraph::SyncGraph()
{
    connect(this, &SyncGraph::onGraphChanged);
}

void SyncGraph::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* graph = dynamic_cast<Graph*>(object);
    if (!graph)
        return;
    listenTo(*graph);
    check(*graph, nullptr);
}

void SyncGraph::onGraphChanged(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::BaseObject* object = message.object.get();
    // A message on `root.disabled` climbs from the attribute's parent, the root, to the graph; an
    // object under no graph is ignored.
    if (Graph* graph = object ? Ptv::Data::findParent<Graph>(object->parent()) : nullptr)
        check(*graph, message.context);
}

} // namespace Ptv::MVXDataControl::Behavior
