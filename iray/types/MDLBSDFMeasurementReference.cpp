/*
 * Creates measurement reference values from a type, a text or neither, making a new type when none
 * is given. Copies go through makeSame.
 */
#include "iray/types/MDLBSDFMeasurementReference.h"

namespace Ptv::IRay {

std::shared_ptr<MDLBSDFMeasurementReference> MDLBSDFMeasurementReference::create(Type::SPtr type)
{
    return std::make_shared<MDLBSDFMeasurementReference>(std::move(type));
}

std::shared_ptr<MDLBSDFMeasurementReference> MDLBSDFMeasurementReference::create()
{
    return create(MDLTypeBSDFMeasurementReference::create());
}

std::shared_ptr<MDLBSDFMeasurementReference> MDLBSDFMeasurementReference::create(const std::string& text)
{
    return std::make_shared<MDLBSDFMeasurementReference>(MDLTypeBSDFMeasurementReference::create(), text);
}

std::shared_ptr<MDLReference> MDLBSDFMeasurementReference::makeSame(Type::SPtr type) const
{
    // The current value is carried over to the given type, which may differ from this value's own.
    return std::make_shared<MDLBSDFMeasurementReference>(std::move(type), getValue());
}

} // namespace Ptv::IRay
