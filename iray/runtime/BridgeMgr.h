#pragma once

namespace Ptv::IRay {

class Context;

/// The context's service over the SDK's bridge client (application URL and
/// security token); created at start. This build holds the context only.
class BridgeMgr
{
public:
    explicit BridgeMgr(Context* context) : m_context(context) {}
    virtual ~BridgeMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
