#pragma once

namespace Ptv::IRay {

class Context;

/// The context's finder of function definitions by name, conversion constructors and special operators; created at start. This build holds the context only; the lookups come with the module layer.
class FunctionDefinitionMgr
{
public:
    explicit FunctionDefinitionMgr(Context* context) : m_context(context) {}
    FunctionDefinitionMgr(const FunctionDefinitionMgr&) = delete;
    FunctionDefinitionMgr& operator=(const FunctionDefinitionMgr&) = delete;
    virtual ~FunctionDefinitionMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
