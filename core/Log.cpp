/*
 * Funnels messages into the process-wide dispatcher: the level functions, the two report-tree
 * loggers and the callbacks of bound loggers all end in its `dispatch`. When a delivery is already
 * running, that call only queues the message, so it may return before a delegate has seen the
 * text. Otherwise the caller delivers the queue itself, and a delegate's exception can come out of
 * the logging call. Qt's messages enter through a handler that stops such exceptions.
 */
#include "core/Log.h"

#include "core/ListenerCall.h"
#include "core/Msg.h"
#include "core/PathNames.h"

#include <vector>

namespace Ptv::Core::Log {

namespace {

void forwardQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt raises its messages from code an exception may not leave (its
    // destructors, its event loop): a delegate's exception stops here and
    // costs that message only.
    callListener(QStringLiteral("Log"), QStringLiteral("A log delegate failed while a Qt message was forwarded"),
                 [&] { QtMessageForwarder::instance().forward(type, context, message); });
}

} // namespace

void info(const QString& category, const QString& text)
{
    LogDispatcher::instance().dispatch(InfoLevel, category, text);
}

void warning(const QString& category, const QString& text)
{
    LogDispatcher::instance().dispatch(WarningLevel, category, text);
}

void error(const QString& category, const QString& text)
{
    LogDispatcher::instance().dispatch(ErrorLevel, category, text);
}

void log(const QString& category, int level, const QString& text)
{
    LogDispatcher::instance().dispatch(level, category, text);
}

void logMsg(const QString& category, const Msg& msg)
{
    auto logNode = [&category](const Msg& node) {
        if (node.text().isEmpty())
            return;
        // An error node (type 4) is logged at level 1 too, so level 2 does not occur for a report
        // tree.
        const bool asWarning = node.type() == Msg::Warning || node.type() == Msg::Error;
        log(category, asWarning ? WarningLevel : InfoLevel, node.text());
    };
    // Pre-order walk of the root (not held by a shared pointer) and its
    // descendants.
    logNode(msg);
    for (const Msg::SPtr& child : msg.children()) {
        // Null children are skipped by `visit`; returning true keeps the walk going below a node
        // without text.
        Msg::visit(child, [&logNode](const Msg::ConstSPtr& node) {
            logNode(*node);
            return true;
        });
    }
}

void logMsgWarnings(const QString& category, const Msg& msg)
{
    // Depth-first with the path of ancestors; an ancestor is logged once,
    // before the first warning below it. No recursion: a tree may be deep.
    struct Frame
    {
        const Msg* node;
        // Index of the child to look at next, so that the walk resumes there once the frame above
        // is popped.
        qsizetype next;
        bool logged;
    };
    const auto isWarning = [](const Msg& node) { return node.type() == Msg::Warning || node.type() == Msg::Error; };
    const auto logText = [&category](const Msg& node) {
        if (!node.text().isEmpty())
            log(category, WarningLevel, node.text());
    };
    // Nodes below a warning are logged as warnings whatever their own type, and are not searched
    // again for further warnings.
    const auto logWhole = [&logText](const Msg& warning) {
        logText(warning);
        for (const Msg::SPtr& below : warning.children()) {
            Msg::visit(below, [&logText](const Msg::ConstSPtr& node) {
                logText(*node);
                return true;
            });
        }
    };
    if (isWarning(msg)) {
        logWhole(msg);
        return;
    }
    std::vector<Frame> path{{&msg, 0, false}};
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next >= top.node->children().size()) {
            path.pop_back();
            continue;
        }
        // The reference points into the node's child list, not into `path`, so it survives a
        // `push_back` that moves the frames; `top` does not and is not used after one.
        const Msg::SPtr& child = top.node->children().at(top.next++);
        if (!child)
            continue;
        if (!isWarning(*child)) {
            path.push_back({child.get(), 0, false});
            continue;
        }
        // With root "Import" over "Step" over warnings "A" and "B", "A" logs Import, Step, A; "B"
        // then finds both frames marked and logs B alone.
        for (Frame& above : path) {
            if (!above.logged) {
                logText(*above.node);
                above.logged = true;
            }
        }
        logWhole(*child);
    }
}

void pushDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    LogDispatcher::instance().pushDelegate(delegate);
}

bool removeDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    return LogDispatcher::instance().removeDelegate(delegate);
}

void installQtMessageHandler()
{
    QtMessageForwarder::instance();
    qInstallMessageHandler(&forwardQtMessage);
}

QtMessageForwarder& setQtMessageMask(int mask)
{
    QtMessageForwarder& forwarder = QtMessageForwarder::instance();
    forwarder.setMask(mask);
    return forwarder;
}

void bindLogger(Ptv::Logger& logger, const QString& name)
{
    // `name` is captured by value because the callback outlives this call.
    logger.setCallback([name](Ptv::Logger::LogSeverity severity, std::string category, std::string text) {
        // A severity other than Info and Warning counts as an error.
        const int level = severity == Ptv::Logger::Info ? InfoLevel
                        : severity == Ptv::Logger::Warning ? WarningLevel
                                                           : ErrorLevel;
        // No separator is added: name "Net" and category "Read" give "NetRead".
        const QString fullCategory = category.empty() ? name : name + QString::fromStdString(category);
        // A name in the text keeps its bytes (written "\xFF" on the console).
        log(fullCategory, level, PathNames::text(text));
    });
}

std::unique_ptr<Ptv::Logger> createLogger(const QString& name)
{
    auto logger = std::make_unique<Ptv::Logger>();
    bindLogger(*logger, name);
    return logger;
}

} // namespace Ptv::Core::Log
