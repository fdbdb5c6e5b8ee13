#pragma once

namespace Ptv::IRay {

class IRayContext;

/// What type conversion from the renderer is given: the Iray context it
/// works through. Owned by the context; must not outlive it.
class MDLTypeFactory
{
public:
    explicit MDLTypeFactory(IRayContext* context) : m_context(context) {}

    IRayContext* getContext() const { return m_context; }

private:
    IRayContext* m_context;
};

} // namespace Ptv::IRay
