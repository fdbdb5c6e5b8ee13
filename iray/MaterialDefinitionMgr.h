#pragma once

namespace Ptv::IRay {

class Context;

/// The context's finder of material definitions by name; created at start. This build holds the context only; the lookups come with the module layer.
class MaterialDefinitionMgr
{
public:
    explicit MaterialDefinitionMgr(Context* context) : m_context(context) {}
    MaterialDefinitionMgr(const MaterialDefinitionMgr&) = delete;
    MaterialDefinitionMgr& operator=(const MaterialDefinitionMgr&) = delete;
    virtual ~MaterialDefinitionMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
