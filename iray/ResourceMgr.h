#pragma once

namespace Ptv::IRay {

class Context;

/// The context's service for scene resources; created at start. This build holds the context only.
class ResourceMgr
{
public:
    explicit ResourceMgr(Context* context) : m_context(context) {}
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;
    virtual ~ResourceMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
