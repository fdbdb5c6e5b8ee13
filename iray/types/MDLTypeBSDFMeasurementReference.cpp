/*
 * Defines the BSDF-measurement type by a fixed resource name and a modifier. Since it holds
 * nothing more, cloneWithModifier needs only the new modifier. Default values are built on the
 * passed self, so they keep that type object's modifier.
 */
#include "iray/types/MDLTypeBSDFMeasurementReference.h"

#include "iray/types/MDLBSDFMeasurementReference.h"

namespace Ptv::IRay {

MDLTypeBSDFMeasurementReference::MDLTypeBSDFMeasurementReference(Modifier modifier) : MDLTypeResource(MDLPath("bsdf_measurement"), modifier)
{
}

std::shared_ptr<MDLTypeBSDFMeasurementReference> MDLTypeBSDFMeasurementReference::create(Modifier modifier)
{
    return std::make_shared<MDLTypeBSDFMeasurementReference>(modifier);
}

Type::SPtr MDLTypeBSDFMeasurementReference::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeBSDFMeasurementReference::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLBSDFMeasurementReference::create(self);
}

} // namespace Ptv::IRay
