#pragma once

#include <memory>

#include "mvxdatacontrol/behavior/RetrieveUrlAttributeDependency.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class ConstantValueString;
class FuncNode;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXData::Desc {
struct Function;
}

namespace Ptv::MVXDataControl::Behavior {

/// Records the call of a function-instance node (the URL of the called
/// function, held by the string constant of its first datum) in the
/// dependencies dictionary.
class RetrieveFunctionInstanceDependency : public RetrieveUrlAttributeDependency
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a function node that calls another function
    /// (its function is the "instance" kind). A function identifier the node
    /// library does not know is warned about ("Behaviours") and refused.
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// The string constant of the node's first datum, which holds the URL of
    /// the called function; null when the node has no datum or the datum
    /// holds no string.
    static Ptv::MVXData::Content::ConstantValueString* callUrlOf(Ptv::MVXData::Content::FuncNode& node);
    /// The node-library description of the node's function, or null.
    static std::shared_ptr<Ptv::MVXData::Desc::Function> getFunctionDescription(
        const Ptv::MVXData::Content::FuncNode* node);

    /// Watches the call URL when the node has one; the context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
};

} // namespace Ptv::MVXDataControl::Behavior
