/*
 * Stores the context in a QPointer, so getContext reflects whether it still lives.
 */
#include "iray/MDLTypeFactory.h"

#include "iray/runtime/IRayContext.h"

namespace Ptv::IRay {

MDLTypeFactory::MDLTypeFactory(IRayContext* context) : m_context(context)
{
}

IRayContext* MDLTypeFactory::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
