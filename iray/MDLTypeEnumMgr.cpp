/*
 * Answers enum lookups by asking the context's type manager anew on each call.
 */
#include "iray/MDLTypeEnumMgr.h"

#include "iray/TypeMgr.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

std::shared_ptr<MDLTypeEnum> MDLTypeEnumMgr::getEnumType(const std::string& name) const
{
    const auto types = m_context ? m_context->getTypeMgr().lock() : nullptr;
    // Null covers an unknown name, a type of another class and a lost context alike, so callers
    // cannot tell them apart.
    return types ? std::dynamic_pointer_cast<MDLTypeEnum>(types->getType(name)) : nullptr;
}

MDLTypeEnumMgr::MDLTypeEnumMgr(Context* context) : m_context(context)
{
}

Context* MDLTypeEnumMgr::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
