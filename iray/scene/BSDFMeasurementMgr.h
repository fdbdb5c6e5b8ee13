#pragma once

#include "iray/scene/FileResourceMgr.h"

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class BSDFMeasurement;

/// The context's manager of BSDF measurements (see `FileResourceMgr`).
class BSDFMeasurementMgr : public FileResourceMgr
{
public:
    explicit BSDFMeasurementMgr(Context* context);

    /// The object loaded from the path; empty (and no element left behind)
    /// when the file cannot be loaded.
    std::shared_ptr<BSDFMeasurement> getBSDFMeasurement(const std::string& path);
};

} // namespace Ptv::IRay
