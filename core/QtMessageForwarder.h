#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QtGlobal>

namespace Ptv::Core::Log {

/// Forwards Qt's own messages (qWarning, qCritical, ...) into the log under
/// the category "Default". Bit n of the type mask admits QtMsgType n; the
/// mask starts with every type but debug messages. No lock of the forwarder
/// is held while a message is logged: a delegate may raise Qt messages, or
/// wait for a thread that does.
class QtMessageForwarder
{
public:
    static constexpr int DefaultMask = 30;

    static QtMessageForwarder& instance();

    void setMask(int mask);
    int mask() const;

    /// Builds "file(line): message" and logs it at the level of its type
    /// when the type's bit is set.
    void forward(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageForwarder(const QtMessageForwarder&) = delete;
    QtMessageForwarder& operator=(const QtMessageForwarder&) = delete;

private:
    QtMessageForwarder();

    mutable QRecursiveMutex m_mutex;
    QString m_category;
    int m_mask = DefaultMask;
};

} // namespace Ptv::Core::Log
