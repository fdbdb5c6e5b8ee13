#pragma once

#include <string>

#include "data/Attribute.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Whether colour management runs in a mode other than the legacy one: an
/// engine provider is registered and its engine is not the "legacy" one.
/// Decided on the first call that finds a provider with an engine, or that
/// finds no provider at all, and kept for the rest of the process.
bool isColorManagementEnabled();
/// Forgets the decision (a new set of services decides again).
void resetColorManagementMode();

/// Warns when a bitmap resource names a colour space the colour-management
/// engine does not know ("Color Space not found: " and the name). Attached
/// to bitmap resources only while colour management is enabled. The message
/// hangs on the resource's `colorSpace` attribute.
class ResourceErrorProviderCheckColorSpace
    : public SingleDataErrorProvider<Ptv::MVXData::Content::Resource, Ptv::Data::Attribute<std::string>>
{
public:
    ResourceErrorProviderCheckColorSpace();

    static ResourceErrorProviderCheckColorSpace& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    Ptv::Data::Attribute<std::string>* getField(Ptv::MVXData::Content::Resource* resource) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::Data::Attribute<std::string>* colorSpace) override;
};

} // namespace Ptv::MVXDataControl::Errors
