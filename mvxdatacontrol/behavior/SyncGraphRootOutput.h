#pragma once

#include "mvxdatacontrol/behavior/SyncGraph.h"

namespace Ptv::MVXData::Content {
class Root;
}

namespace Ptv::MVXDataControl::Behavior {

/// Guards that, while a graph's root is enabled, every graph output has a
/// root output (export settings naming its uid). Attached to a graph it
/// warns about the outputs that lack one ("MVXDataControl/SyncGraphRootOutput");
/// when an edit enables the root it appends the missing ones in that edit.
/// One shared object for the whole program.
class SyncGraphRootOutput : public SyncGraph
{
public:
    /// With a context, appends the missing root outputs in it; without,
    /// warns about each.
    static void synchronize(Ptv::MVXData::Content::Root& root, Ptv::Data::ModificationContext* context);

private:
    void listenTo(Ptv::MVXData::Content::Graph& graph) override;
    void check(Ptv::MVXData::Content::Graph& graph, Ptv::Data::ModificationContext* context) override;
};

} // namespace Ptv::MVXDataControl::Behavior
