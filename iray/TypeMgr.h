#pragma once

namespace Ptv::IRay {

class Context;

/// The context's directory of MDL types by database name; created at initialisation. This build holds the context only; the lookups come with the module layer.
class TypeMgr
{
public:
    explicit TypeMgr(Context* context) : m_context(context) {}
    TypeMgr(const TypeMgr&) = delete;
    TypeMgr& operator=(const TypeMgr&) = delete;
    virtual ~TypeMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
