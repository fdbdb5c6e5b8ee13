#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class BSDFMeasurement;

/// The context's manager of BSDF measurements: one object per file path, reused while
/// somebody holds it (the manager keeps only weak references).
class BSDFMeasurementMgr
{
public:
    explicit BSDFMeasurementMgr(Context* context);
    BSDFMeasurementMgr(const BSDFMeasurementMgr&) = delete;
    BSDFMeasurementMgr& operator=(const BSDFMeasurementMgr&) = delete;
    virtual ~BSDFMeasurementMgr();

    Context* getContext() const;

    /// The object loaded from the path; empty (and no element left behind)
    /// when the file cannot be loaded.
    std::shared_ptr<BSDFMeasurement> getBSDFMeasurement(const std::string& path);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
