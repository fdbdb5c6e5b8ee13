#pragma once

#include "mvxdatacontrol/behavior/RetrieveParameterDependency.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl::Behavior {

/// Records the bitmap URL of a graph input node ("bitmapresourcepath") in
/// the dependencies dictionary.
class RetrieveCompInputBridgeDependency : public RetrieveParameterDependency
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is an input bridge implementation.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    /// Watches "bitmapresourcepath" of the input bridge's parameters; the
    /// context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
};

} // namespace Ptv::MVXDataControl::Behavior
