/*
 * Makes default values by asking the type itself, and finds the factory registered with the
 * context when there is one.
 */
#include "iray/DataFactory.h"

#include "iray/Data.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

std::shared_ptr<Data> DataFactory::createData(const std::shared_ptr<Type>& type) const
{
    if (!type)
        return nullptr;
    std::shared_ptr<Data> data = type->createDefaultData(*this, type);
    // Logging needs a context that is still alive and has a log manager; otherwise the failure
    // shows only as the empty result.
    if (!data && m_context && m_context->getLogMgr())
        logError(*m_context->getLogMgr(), "Fail to create data from type '" + type->getName().str() + "'");
    return data;
}

DataFactory DataFactory::contextFactory() const
{
    if (m_context) {
        if (const auto registered = m_context->getDataFactory().lock())
            return *registered;
    }
    return *this;
}

DataFactory::DataFactory(Context* context) : m_context(context)
{
}

Context* DataFactory::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
