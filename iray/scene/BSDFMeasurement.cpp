/*
 * Binds the generic file resource to the SDK's measurement type: the callback loads a file through
 * reset_file and passes its result back.
 */
#include "iray/scene/BSDFMeasurement.h"

#include "iray/scene/ResourceFileElement.h"
#include "platform/rsdk/Resources.h"

namespace Ptv::IRay {

BSDFMeasurement::BSDFMeasurement(Context* context, const std::string& name)
    : FileResource(new ResourceFileElement<rsdk::IBsdf_measurement>(
          context, name, "Bsdf_measurement",
          [](rsdk::IBsdf_measurement* element, const char* file) { return element->reset_file(file); }))
{
}

} // namespace Ptv::IRay
