#pragma once

#include "mvxdatacontrol/behavior/RetrieveUrlAttributeDependency.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl::Behavior {

/// Records the path of a graph-instance node (the URL of the instanced
/// graph) in the dependencies dictionary.
class RetrieveCompInstanceDependency : public RetrieveUrlAttributeDependency
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a graph-instance implementation.
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// Watches the instance's `path`; the context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
};

} // namespace Ptv::MVXDataControl::Behavior
