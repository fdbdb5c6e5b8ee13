#include "core/QtMessageForwarder.h"

#include "core/Log.h"

#include <QMutexLocker>

namespace Ptv::Core::Log {

QtMessageForwarder::QtMessageForwarder()
    : m_category(QStringLiteral("Default"))
{
}

QtMessageForwarder& QtMessageForwarder::instance()
{
    static QtMessageForwarder forwarder;
    return forwarder;
}

void QtMessageForwarder::setMask(int mask)
{
    QMutexLocker lock(&m_mutex);
    m_mask = mask;
}

int QtMessageForwarder::mask() const
{
    QMutexLocker lock(&m_mutex);
    return m_mask;
}

void QtMessageForwarder::forward(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message)
{
    const QString text = QStringLiteral("%1(%2): %3")
                             .arg(context.file ? QString::fromLatin1(context.file) : QString(),
                                  QString::number(context.line), message);

    // The mask is read under the lock, which is not held while the message
    // is logged: a delegate called for it may wait for a thread that raises
    // a Qt message in turn (the dispatcher queues that one).
    int mask = 0;
    QString category;
    {
        QMutexLocker lock(&m_mutex);
        mask = m_mask;
        category = m_category;
    }
    int bit = 0;
    int level = 0;
    switch (type) {
    case QtDebugMsg: bit = 0; level = 0; break;
    case QtWarningMsg: bit = 1; level = 1; break;
    case QtCriticalMsg: bit = 2; level = 2; break;
    case QtFatalMsg: bit = 3; level = 2; break;
    case QtInfoMsg: bit = 4; level = 0; break;
    default: bit = 0; level = 0; break;
    }
    if ((mask & (1 << bit)) == 0)
        return;
    log(category, level, text);
}

} // namespace Ptv::Core::Log
