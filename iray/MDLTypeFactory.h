#pragma once

#include <QPointer>

namespace Ptv::IRay {

class IRayContext;

/// What type conversion from the renderer is given: the Iray context it
/// works through, held weakly: a holder that outlives the context finds
/// none.
class MDLTypeFactory
{
public:
    explicit MDLTypeFactory(IRayContext* context);

    /// Null once the context is gone.
    IRayContext* getContext() const;

private:
    QPointer<IRayContext> m_context;
};

} // namespace Ptv::IRay
