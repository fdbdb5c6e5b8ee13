#pragma once

#include "mvxdatacontrol/behavior/SyncGraph.h"

namespace Ptv::MVXDataControl::Behavior {

/// Guards that a graph's `primaryInput` names a colour or greyscale input
/// of the graph when it has one, and is 0 when the graph has no input.
/// Attached to a graph it warns about a wrong value
/// ("MVXDataControl/SyncGraphPrimaryInput"); when an edit changes the value
/// or the inputs it repairs it in that edit. One shared object for the
/// whole program.
class SyncGraphPrimaryInput : public SyncGraph
{
public:
    SyncGraphPrimaryInput();

    /// With a context, sets the right value in it; without, warns.
    static void synchronize(Ptv::MVXData::Content::Graph& graph, Ptv::Data::ModificationContext* context);

private:
    void listenTo(Ptv::MVXData::Content::Graph& graph) override;
    void check(Ptv::MVXData::Content::Graph& graph, Ptv::Data::ModificationContext* context) override;

    /// Checks the graph again, unless the change only inserted inputs
    /// that are not image inputs.
    void onInputsChanged(const Ptv::Data::DataMessage& message);

    /// Hears insertions, removals and moves of a graph's inputs.
    Ptv::Data::ListenerBridge<1, 152> m_inputsListener;
};

} // namespace Ptv::MVXDataControl::Behavior
