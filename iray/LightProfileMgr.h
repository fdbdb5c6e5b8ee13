#pragma once

namespace Ptv::IRay {

class Context;

/// The context's manager of light profiles; created at start. This build holds the context only.
class LightProfileMgr
{
public:
    explicit LightProfileMgr(Context* context) : m_context(context) {}
    LightProfileMgr(const LightProfileMgr&) = delete;
    LightProfileMgr& operator=(const LightProfileMgr&) = delete;
    virtual ~LightProfileMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
