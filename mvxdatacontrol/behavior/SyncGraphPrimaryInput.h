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

/// Guards that a graph's `primaryInput` names a colour or greyscale input
/// of the graph when it has one, and is 0 when the graph has no input.
/// Attached to a graph it warns about a wrong value
/// ("MVXDataControl/SyncGraphPrimaryInput"); when an edit changes the value
/// or the inputs it repairs it in that edit. One shared object for the
/// whole program.
class SyncGraphPrimaryInput : public Ptv::Data::ListenerBridge<1, 2>
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a compositing graph.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    SyncGraphPrimaryInput();
    SyncGraphPrimaryInput(const SyncGraphPrimaryInput&) = delete;
    SyncGraphPrimaryInput& operator=(const SyncGraphPrimaryInput&) = delete;

    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    void onPrimaryInputChanged(const Ptv::Data::DataMessage& message);
    void onParamInputsChanged(const Ptv::Data::DataMessage& message);
    /// With a context, sets the right value in it; without, warns.
    static void synchronize(Ptv::MVXData::Content::Graph& graph, Ptv::Data::ModificationContext* context);

private:
    /// Hears insertions, removals and moves of a graph's inputs.
    Ptv::Data::ListenerBridge<1, 152> m_inputsListener;
};

} // namespace Ptv::MVXDataControl::Behavior
