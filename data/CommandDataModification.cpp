#include "data/CommandDataModification.h"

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
        // Nested edit: its changes belong to the running modification.
        const bool result = m_function(*running);
        running->deliverDataMessages();
        return result;
    }

    auto history = std::make_shared<HistoryScratch>();
    bool result = false;
    {
        ModificationContext context(history, ModificationContext::CommandMode);
        CurrentModificationScope scope(&context);
        result = m_function(context);
        if (result) {
            m_undoHistory = history;
            m_redoHistory.reset();
            context.deliverDataMessages();
        } else {
            context.cancel();
        }
        scope.release();
        // The context ends here: a cancelled one rolls back and delivers
        // nothing, a committed one delivers what is left and finalises.
    }
    return result;
}

void CommandDataModification::replay(std::shared_ptr<HistoryScratch>& from, std::shared_ptr<HistoryScratch>& into)
{
    auto opposite = std::make_shared<HistoryScratch>();
    into = opposite;
    ModificationContext context(opposite, ModificationContext::HistoryMode);
    CurrentModificationScope scope(&context);
    std::shared_ptr<HistoryScratch> applied = std::move(from);
    applied->apply(context);
    applied.reset();
    // The context ends before the scope: it commits while still current.
}

bool CommandDataModification::undo()
{
    if (m_undoHistory) {
        std::shared_ptr<HistoryScratch> history = std::move(m_undoHistory);
        replay(history, m_redoHistory);
    }
    return true;
}

bool CommandDataModification::redo()
{
    if (m_redoHistory) {
        std::shared_ptr<HistoryScratch> history = std::move(m_redoHistory);
        replay(history, m_undoHistory);
    }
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
