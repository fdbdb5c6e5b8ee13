#pragma once

namespace Ptv::IRay {

class Context;

/// The context's registry of material instances under caller-chosen keys; created at start. This build holds the context only.
class MaterialInstanceMgr
{
public:
    explicit MaterialInstanceMgr(Context* context) : m_context(context) {}
    MaterialInstanceMgr(const MaterialInstanceMgr&) = delete;
    MaterialInstanceMgr& operator=(const MaterialInstanceMgr&) = delete;
    virtual ~MaterialInstanceMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
