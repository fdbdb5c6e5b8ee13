#include "data/CommandDataModification.h"

#include <exception>

#include <QScopeGuard>

#include "core/Log.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"

namespace Ptv::Data {

CommandDataModification::CommandDataModification(Function function, QString text, QString mergeKey)
    : m_function(std::move(function))
    , m_text(std::move(text))
    , m_mergeKey(std::move(mergeKey))
{
}

CommandDataModification::~CommandDataModification() = default;

bool CommandDataModification::execute()
{
    if (!m_function)
        throw std::bad_function_call();

    if (ModificationContext* running = ModificationContext::current()) {
        // Nested edit: its changes belong to the running modification. One
        // that answers false or throws takes back what it did, at any
        // depth, as it would alone; what came before it stays. What the
        // running modification did so far goes out first, so that the
        // messages of a failing one are its own, and go with its take-back.
        running->deliverDataMessages();
        const std::uint64_t deliveries = running->deliveryCount();
        HistoryScratch& history = running->history();
        const HistoryScratch::NestedMark mark = history.beginNested();
        const auto takeBack = [&] {
            running->keepUntilEnd(history.takeBackSince(mark, *running));
            running->endFailedNested(deliveries);
        };
        bool result = false;
        {
            const auto ended = qScopeGuard([&] { history.endNested(mark); });
            try {
                result = m_function(*running);
            } catch (...) {
                takeBack();
                throw;
            }
            if (!result)
                takeBack();
        }
        if (result)
            running->deliverDataMessages();
        return result;
    }

    auto history = std::make_shared<HistoryScratch>();
    ModificationContext context(history, ModificationContext::CommandMode);
    // Declared after the context: should the function throw, the current
    // pointer is cleared first and the context then rolls back.
    CurrentModificationScope scope(&context);
    // A function (or a listener of what a nested command delivered) that
    // cancelled the context has its edit rolled back whatever it answers:
    // the command failed, and keeps no history that would bring the edit
    // back.
    const bool result = m_function(context) && !context.isCancelled();
    if (result) {
        m_undoHistory = history;
        m_redoHistory.reset();
    } else {
        context.cancel();
    }
    // The context ends while it is still current, so that listeners editing
    // in reaction to its messages join it: a cancelled one rolls back and
    // delivers nothing, a committed one delivers and finalises the history.
    const std::exception_ptr failure = context.finish();
    scope.release();
    if (failure) {
        // The caller hears of a failure and never of a success: whoever
        // undoes the commands that succeeded would not undo this one, so
        // nothing of it may stay.
        if (m_undoHistory)
            takeBackKeptEdit();
        std::rethrow_exception(failure);
    }
    return result;
}

void CommandDataModification::takeBackKeptEdit()
{
    const std::shared_ptr<HistoryScratch> kept = std::move(m_undoHistory);
    // Listeners hear the restoring changes, and what they change in
    // reaction is kept; one that fails again goes to the log when the
    // context ends.
    ModificationContext context(std::make_shared<HistoryScratch>(), ModificationContext::HistoryMode);
    CurrentModificationScope scope(&context);
    kept->apply(context);
}

void CommandDataModification::replay(std::shared_ptr<HistoryScratch>& from, std::shared_ptr<HistoryScratch>& into)
{
    auto opposite = std::make_shared<HistoryScratch>();
    ModificationContext context(opposite, ModificationContext::HistoryMode);
    CurrentModificationScope scope(&context);
    from->apply(context);
    // Delivered while current: what listeners change in reaction is recorded
    // into the opposite history too, and is undone or redone with it.
    const std::exception_ptr failure = context.finish();
    scope.release();
    from.reset();
    into = std::move(opposite);
    if (failure)
        std::rethrow_exception(failure);
}

bool CommandDataModification::refusedWhileModifying(const char* step) const
{
    if (!ModificationContext::current())
        return false;
    // The histories bring back lists by position: played while another
    // modification runs (a listener of its announcement), they would take
    // out or bring back other objects than their own, and the running
    // modification would record positions that no longer hold.
    Ptv::Core::Log::warning(QStringLiteral("Data"),
                            QStringLiteral("The %1 of \"%2\" was refused: another modification is under way")
                                .arg(QLatin1String(step), m_text));
    return true;
}

bool CommandDataModification::undo()
{
    if (refusedWhileModifying("undo"))
        return false;
    if (m_undoHistory)
        replay(m_undoHistory, m_redoHistory);
    return true;
}

bool CommandDataModification::redo()
{
    if (refusedWhileModifying("redo"))
        return false;
    if (m_redoHistory)
        replay(m_redoHistory, m_undoHistory);
    return true;
}

CommandDataModification* CommandDataModification::mergeCandidate(const Ptv::Core::ICommand::SPtr& other) const
{
    auto* command = dynamic_cast<CommandDataModification*>(other.data());
    if (!command || m_mergeKey.isEmpty() || m_mergeKey != command->m_mergeKey || !m_undoHistory)
        return nullptr;
    return command;
}

bool CommandDataModification::canMergeWith(const Ptv::Core::ICommand::SPtr& other)
{
    return mergeCandidate(other) != nullptr;
}

bool CommandDataModification::mergeWith(const Ptv::Core::ICommand::SPtr& other)
{
    CommandDataModification* command = mergeCandidate(other);
    if (!command || !command->m_undoHistory)
        return false;
    m_undoHistory->merge(*command->m_undoHistory);
    return true;
}

} // namespace Ptv::Data
