#pragma once

#include "data/ListenerBridge.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Root;
}

namespace Ptv::MVXDataControl::Behavior {

/// Guards that, while a graph's root is enabled, every graph output has a
/// root output (export settings naming its uid). Attached to a graph it
/// warns about the outputs that lack one ("MVXDataControl/SyncGraphRootOutput");
/// when an edit enables the root it appends the missing ones in that edit.
/// One shared object for the whole program.
class SyncGraphRootOutput : public Ptv::Data::ListenerBridge<1, 2>
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a compositing graph.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    SyncGraphRootOutput();
    SyncGraphRootOutput(const SyncGraphRootOutput&) = delete;
    SyncGraphRootOutput& operator=(const SyncGraphRootOutput&) = delete;

    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    void onRootDisabledChanged(const Ptv::Data::DataMessage& message);
    /// With a context, appends the missing root outputs in it; without,
    /// warns about each.
    static void synchronize(Ptv::MVXData::Content::Root& root, Ptv::Data::ModificationContext* context);
};

} // namespace Ptv::MVXDataControl::Behavior
