#pragma once

#include "core/Msg.h"

#include <QMutex>

namespace Ptv::Core {

/// Process-wide list of report messages, guarded by its own mutex; created
/// on first use and destroyed at exit.
class GlobalMsgList
{
public:
    static GlobalMsgList& instance();

    void append(const Msg::SPtr& msg);
    void append(const QList<Msg::SPtr>& msgs);
    void clear();
    /// Appends a copy of every stored message to `out`.
    void copyTo(QList<Msg::SPtr>& out) const;
    bool hasMessages() const;

private:
    GlobalMsgList() = default;

    mutable QMutex m_mutex;
    QList<Msg::SPtr> m_msgs;
};

} // namespace Ptv::Core
