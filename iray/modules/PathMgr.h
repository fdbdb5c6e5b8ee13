#pragma once

namespace Ptv::IRay {

class Context;

/// The context's service for MDL search and resource paths; created at start. This build holds the context only.
class PathMgr
{
public:
    explicit PathMgr(Context* context) : m_context(context) {}
    PathMgr(const PathMgr&) = delete;
    PathMgr& operator=(const PathMgr&) = delete;
    virtual ~PathMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
