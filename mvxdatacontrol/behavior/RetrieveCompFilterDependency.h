#pragma once

#include "mvxdatacontrol/behavior/RetrieveParameterDependency.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class CompFilter;
}

namespace Ptv::MVXDataControl::Behavior {

/// Records the resource URL of a filter node in the dependencies
/// dictionary: the parameter watched follows the filter's kind (the mask of
/// a blend, the vector resource of an SVG node, the bitmap of a bitmap
/// node, the font of a text node). Only filters whose kind has a resource
/// parameter get one: the factory tests a filter again when its identifier
/// changes (`concernedBy`), so a filter that turns into such a kind gets its
/// behaviour then, and one that turns into another kind loses it (and what
/// it recorded).
class RetrieveCompFilterDependency : public RetrieveParameterDependency
{
public:
    /// Only structs are looked at (`appliesTo`): the notifier hands it no
    /// attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a filter implementation whose kind has a
    /// resource parameter.
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// The filter whose identifier the attribute is, else null.
    static Ptv::Data::BaseObject* concernedBy(Ptv::Data::BaseObject* attribute);

    RetrieveCompFilterDependency();
    ~RetrieveCompFilterDependency() override;

    /// Watches the parameter of the filter's kind; the context is not used
    /// (attaching writes nothing).
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    /// Stops watching and forgets what was recorded (the filter's kind no
    /// longer has a resource parameter).
    void detach();

    /// The parameter watched for a filter identifier; empty for a filter
    /// without resource parameter or one the node library does not know.
    static std::string watchedParameterOf(const std::string& filterIdentifier);
};

} // namespace Ptv::MVXDataControl::Behavior
