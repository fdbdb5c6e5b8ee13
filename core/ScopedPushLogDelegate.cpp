/*
 * Pushes the delegate on the log dispatcher at construction and removes it through the same stored
 * pointer at destruction, so m_delegate must not change between.
 */
#include "core/ScopedPushLogDelegate.h"

#include "core/LogDispatcher.h"

namespace Ptv::Core::Log {

ScopedPushLogDelegate::ScopedPushLogDelegate(const QSharedPointer<AbstractDelegate>& delegate)
    : m_delegate(delegate)
{
    LogDispatcher::instance().pushDelegate(m_delegate);
}

ScopedPushLogDelegate::~ScopedPushLogDelegate()
{
    LogDispatcher::instance().removeDelegate(m_delegate);
    m_delegate.reset();
}

} // namespace Ptv::Core::Log
