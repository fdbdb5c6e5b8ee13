#pragma once

#include "mvxdatacontrol/behavior/RetrieveUrlAttributeDependency.h"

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
    /// Whether the object is a graph-instance implementation.
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// Watches the instance's `path`; the context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
};

} // namespace Ptv::MVXDataControl::Behavior
