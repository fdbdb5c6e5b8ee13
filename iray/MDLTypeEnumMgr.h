#pragma once

namespace Ptv::IRay {

class Context;

/// The context's registry of enum types and their display names; created at start. This build holds the context only.
class MDLTypeEnumMgr
{
public:
    explicit MDLTypeEnumMgr(Context* context) : m_context(context) {}
    MDLTypeEnumMgr(const MDLTypeEnumMgr&) = delete;
    MDLTypeEnumMgr& operator=(const MDLTypeEnumMgr&) = delete;
    virtual ~MDLTypeEnumMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
