#pragma once

namespace Ptv::IRay {

class Context;

/// The context's manager of BSDF measurements; created at start. This build holds the context only.
class BSDFMeasurementMgr
{
public:
    explicit BSDFMeasurementMgr(Context* context) : m_context(context) {}
    BSDFMeasurementMgr(const BSDFMeasurementMgr&) = delete;
    BSDFMeasurementMgr& operator=(const BSDFMeasurementMgr&) = delete;
    virtual ~BSDFMeasurementMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
