#pragma once

// The log of the program: every module hands (level, category, text) to the
// process-wide dispatcher through the functions below, usually wrapped in a
// one-line function per category. Levels: 0 information, 1 warning, 2 error.
// Texts are completed (QString::arg) by the caller; nothing is formatted here.

#include "core/CategoryStream.h"
#include "core/LogDelegate.h"
#include "core/LogDispatcher.h"
#include "core/Logger.h"
#include "core/QtMessageForwarder.h"
#include "core/ScopedPushLogDelegate.h"

#include <QSharedPointer>
#include <QString>

#include <memory>

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Core::Log {

enum Level { InfoLevel = 0, WarningLevel = 1, ErrorLevel = 2 };

void info(const QString& category, const QString& text);
void warning(const QString& category, const QString& text);
void error(const QString& category, const QString& text);
void log(const QString& category, int level, const QString& text);

/// Logs every node with text of a report tree, each before its children:
/// types 3 and 4 as warnings, the others as information.
void logMsg(const QString& category, const Ptv::Core::Msg& msg);
/// Logs, as warnings, the nodes of types 3 and 4 of a report tree with
/// everything below them, each first preceded by the nodes with text above
/// it that it has not been logged with yet (the file, the step): the
/// warnings of an operation that succeeded, whose other messages stay
/// silent. Nothing when the tree holds no warning.
void logMsgWarnings(const QString& category, const Ptv::Core::Msg& msg);

void pushDelegate(const QSharedPointer<AbstractDelegate>& delegate);
/// As `LogDispatcher::removeDelegate`.
bool removeDelegate(const QSharedPointer<AbstractDelegate>& delegate);

/// Routes Qt's own messages into the log (replacing any earlier handler).
/// A delegate's exception stops in the handler (Qt's code that raises a
/// message cannot be left by one) and is logged as an error: only that
/// message is lost.
void installQtMessageHandler();
/// Replaces the mask of the Qt message types that are forwarded.
QtMessageForwarder& setQtMessageMask(int mask);

/// Makes the logger dispatch under the category `name` followed directly by
/// the category it is called with.
void bindLogger(Ptv::Logger& logger, const QString& name);
/// A new logger bound with `bindLogger`; the caller owns it.
std::unique_ptr<Ptv::Logger> createLogger(const QString& name);

} // namespace Ptv::Core::Log
