#pragma once

#include "iray/scene/FileResource.h"

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// A "Bsdf_measurement" element of the renderer database, loaded from a
/// file (see `FileResource`).
class BSDFMeasurement : public FileResource
{
public:
    using SPtr = std::shared_ptr<BSDFMeasurement>;

    BSDFMeasurement(Context* context, const std::string& name);
};

} // namespace Ptv::IRay
