#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "core/LifeMark.h"

namespace Ptv::Core {

/// Tells whether an object still lives after a call that may have ended it.
/// Code that announces a change and still has work to do on itself (a slot
/// may delete the announcer, close its view, remove what was announced)
/// takes a guard before the announcement and stops when the guard says the
/// object is gone:
///
///     const LifeGuard alive(this);
///     Q_EMIT nodeRemoved(index);
///     if (!alive)
///         return;
///
/// A Qt object is followed through a `QPointer`, any other object through
/// its `LifeMark` member. A guard is meant for the thread that owns the
/// object; it holds nothing alive.
class LifeGuard
{
public:
    explicit LifeGuard(const QObject* object) : m_object(object), m_qt(true) {}
    explicit LifeGuard(const LifeMark& mark) : m_token(mark.m_token) {}

    bool alive() const { return m_qt ? !m_object.isNull() : !m_token.expired(); }
    explicit operator bool() const { return alive(); }

private:
    QPointer<const QObject> m_object;
    std::weak_ptr<char> m_token;
    bool m_qt = false;
};

} // namespace Ptv::Core
