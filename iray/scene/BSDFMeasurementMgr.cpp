/*
 * Gives the generic file resource manager a factory for measurements and hands its resources back
 * under their own type; an empty result stays empty through the cast.
 */
#include "iray/scene/BSDFMeasurementMgr.h"

#include "iray/scene/BSDFMeasurement.h"

namespace Ptv::IRay {

BSDFMeasurementMgr::BSDFMeasurementMgr(Context* context)
    : FileResourceMgr(context, "bsdf_measurement", [](Context* owner, const std::string& name) {
          return std::make_shared<BSDFMeasurement>(owner, name);
      })
{
}

std::shared_ptr<BSDFMeasurement> BSDFMeasurementMgr::getBSDFMeasurement(const std::string& path)
{
    // The factory makes BSDFMeasurement objects only.
    return std::static_pointer_cast<BSDFMeasurement>(getResource(path));
}

} // namespace Ptv::IRay
