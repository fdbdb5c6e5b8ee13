#pragma once

#include "data/ListenerBridge.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl::Behavior {

/// Base of the behaviours that guard one rule of every compositing graph,
/// one shared object each for the whole program. Attached to a graph, a
/// guard hears the objects of the graph its rule reads and checks the rule
/// at once (a check without context only warns); when an edit changes one
/// of those objects, it checks the graph of that object again in the
/// edit's context, which repairs it in that edit. The guard hears through
/// itself and through any listener it connects to `onGraphChanged`.
class SyncGraph : public Ptv::Data::ListenerBridge<1, 2>
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a compositing graph.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    SyncGraph(const SyncGraph&) = delete;
    SyncGraph& operator=(const SyncGraph&) = delete;

    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    /// Checks the graph that holds the object of the message (the graph of
    /// its parent) in the message's context.
    void onGraphChanged(const Ptv::Data::DataMessage& message);

protected:
    SyncGraph();

    /// Registers the guard's listeners on the objects of the graph that the
    /// rule reads.
    virtual void listenTo(Ptv::MVXData::Content::Graph& graph) = 0;
    /// Checks the rule on the graph: with a context, repairs it in that
    /// context; without, warns.
    virtual void check(Ptv::MVXData::Content::Graph& graph, Ptv::Data::ModificationContext* context) = 0;
};

} // namespace Ptv::MVXDataControl::Behavior
