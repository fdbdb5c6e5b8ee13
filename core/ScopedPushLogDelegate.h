#pragma once

#include "core/LogDelegate.h"

#include <QSharedPointer>

namespace Ptv::Core::Log {

/// Registers a delegate with the log dispatcher for the lifetime of this
/// object; on destruction every entry of that delegate is removed.
class ScopedPushLogDelegate
{
public:
    explicit ScopedPushLogDelegate(const QSharedPointer<AbstractDelegate>& delegate);
    virtual ~ScopedPushLogDelegate();

    ScopedPushLogDelegate(const ScopedPushLogDelegate&) = delete;
    ScopedPushLogDelegate& operator=(const ScopedPushLogDelegate&) = delete;

private:
    QSharedPointer<AbstractDelegate> m_delegate;
};

} // namespace Ptv::Core::Log
