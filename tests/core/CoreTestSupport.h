// Helpers of the core tests: a log capture and a private home folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/Log.h"

#include <ostream>

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace CoreTest {

/// One delivered log message.
struct LogLine
{
    int level;
    QString category;
    QString text;
};

/// Captures every log message delivered while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QList<LogLine> lines() const;
    /// Texts of the lines of one category.
    QStringList texts(const QString& category) const;

private:
    class Delegate;
    QSharedPointer<Delegate> delegate;
};

/// Points HOME and the XDG folders at a private temporary folder while it
/// lives, so that standard locations never reach the real home folder.
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QList<QPair<QByteArray, QByteArray>> saved;
    QList<QByteArray> unset;
};

} // namespace CoreTest
