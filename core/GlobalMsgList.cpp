/*
 * Keeps one message list for the process, each operation on it holding the same mutex throughout.
 */
#include "core/GlobalMsgList.h"

#include <QMutexLocker>

namespace Ptv::Core {

GlobalMsgList& GlobalMsgList::instance()
{
    static GlobalMsgList list;
    return list;
}

void GlobalMsgList::append(const Msg::SPtr& msg)
{
    QMutexLocker lock(&m_mutex);
    m_msgs.append(msg);
}

// One lock covers the batch, so no other thread's message lands inside it.
void GlobalMsgList::append(const QList<Msg::SPtr>& msgs)
{
    QMutexLocker lock(&m_mutex);
    m_msgs.append(msgs);
}

void GlobalMsgList::clear()
{
    QMutexLocker lock(&m_mutex);
    m_msgs.clear();
}

void GlobalMsgList::copyTo(QList<Msg::SPtr>& out) const
{
    QMutexLocker lock(&m_mutex);
    out.append(m_msgs);
}

// Another thread may change the answer once the lock is released.
bool GlobalMsgList::hasMessages() const
{
    QMutexLocker lock(&m_mutex);
    return !m_msgs.isEmpty();
}

} // namespace Ptv::Core
