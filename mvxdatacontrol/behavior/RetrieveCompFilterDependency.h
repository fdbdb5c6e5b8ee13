#pragma once

#include <cstdint>

#include "data/ListenerBase.h"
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
/// node, the font of a text node; nothing for the others), and changes with
/// it when the filter's identifier changes.
class RetrieveCompFilterDependency : public RetrieveParameterDependency
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a filter implementation.
    static bool appliesTo(Ptv::Data::BaseObject* object);

    RetrieveCompFilterDependency();
    ~RetrieveCompFilterDependency() override;

    /// Watches the filter's identifier and the parameter of its kind; the
    /// context is not used (attaching writes nothing).
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    /// Chooses the watched parameter again from the filter's kind.
    void refresh(Ptv::MVXData::Content::CompFilter& filter);
    void onFilterChanged(const Ptv::Data::DataMessage& message);

    /// The parameter watched for a filter identifier; empty for a filter
    /// without resource parameter or one the node library does not know.
    static std::string watchedParameterOf(const std::string& filterIdentifier);

private:
    /// Hears the filter's identifier change (priority 1, value changes).
    /// Every filter node has one, so it calls its owner directly instead
    /// of holding a handler of its own.
    class FilterWatch : public Ptv::Data::ListenerBase
    {
    public:
        explicit FilterWatch(RetrieveCompFilterDependency* owner)
            : m_owner(owner)
        {
        }
        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override { return 1; }
        std::int32_t interest() const override { return 2; }
        void notify(const Ptv::Data::DataMessage& message) override { m_owner->onFilterChanged(message); }

    private:
        RetrieveCompFilterDependency* m_owner;
    };

    FilterWatch m_filterListener{this};
};

} // namespace Ptv::MVXDataControl::Behavior
