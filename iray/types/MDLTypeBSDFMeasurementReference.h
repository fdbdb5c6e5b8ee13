/*
 * Declares a resource type that can be copied under another modifier and can make its own default
 * value.
 */
#pragma once

#include "iray/types/MDLTypeResource.h"

namespace Ptv::IRay {

/// The BSDF-measurement type, "mdl::bsdf_measurement".
class MDLTypeBSDFMeasurementReference final : public MDLTypeResource
{
public:
    explicit MDLTypeBSDFMeasurementReference(Modifier modifier = None);

    static std::shared_ptr<MDLTypeBSDFMeasurementReference> create(Modifier modifier = None);

    // Leaves the receiver unchanged and returns a separate type object with the given modifier.
    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
