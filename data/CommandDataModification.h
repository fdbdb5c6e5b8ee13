#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "core/UndoableCommand.h"

namespace Ptv::Data {

class HistoryScratch;
class ModificationContext;

/// One undoable data edit as a command: runs its function in a new current
/// modification context (or in the running one when nested), keeps the
/// history for undo and redo, and merges with a following command of the
/// same non-empty merge key.
///
/// Listeners that edit while the messages of `execute`, `undo` or `redo` are
/// delivered join the same modification, so their changes are undone and
/// redone with the command. A listener that throws while `execute` delivers
/// makes the command fail as a whole: the edit, with what the other
/// listeners changed in reaction, is taken back before the first such
/// exception is rethrown, and the command keeps no history; a command
/// whose execution throws never stays done. A listener that throws during
/// `undo` or `redo` leaves the undo or redo done and its history in place;
/// the first exception is rethrown once it has ended.
///
/// A command whose context was cancelled while it ran (by its function, or
/// by a listener of what a nested command delivered) fails: its edit is
/// rolled back, counted as unheard when messages went out
/// (`ModificationContext::unheardRollbackCount`), and no history is kept.
///
/// A command executed while another modification runs joins it: what the
/// running modification did so far is delivered first, and the command's
/// own messages when it has ended. When it answers false or throws, it
/// takes back what it did (at any depth), as it would alone, and what the
/// running modification did stays; no listener hears of what was taken
/// back (see `ModificationContext::endFailedNested`), so none reacts to an
/// edit that never held.
///
/// An undo or redo asked for while a modification runs (by a listener of
/// another command's announcement) is refused: it answers false, changes
/// nothing and says so in the log under "Data". Its history would bring
/// back lists by positions the running modification has changed.
class CommandDataModification : public Ptv::Core::UndoableCommand
{
public:
    using Function = std::function<bool(ModificationContext&)>;

    CommandDataModification(Function function, QString text, QString mergeKey = QString());
    ~CommandDataModification() override;

    bool execute() override;
    QString name() const override { return m_text; }
    bool undo() override;
    bool redo() override;
    bool canMergeWith(const Ptv::Core::ICommand::SPtr& other) override;
    bool mergeWith(const Ptv::Core::ICommand::SPtr& other) override;

    const QString& mergeKey() const { return m_mergeKey; }
    bool hasUndoHistory() const { return m_undoHistory != nullptr; }
    bool hasRedoHistory() const { return m_redoHistory != nullptr; }

private:
    /// True (and logged) when a modification is running: the step would
    /// not find the data as its history left it.
    bool refusedWhileModifying(const char* step) const;
    CommandDataModification* mergeCandidate(const Ptv::Core::ICommand::SPtr& other) const;
    static void replay(std::shared_ptr<HistoryScratch>& from, std::shared_ptr<HistoryScratch>& into);
    /// Takes back the edit kept by `execute` and drops its history.
    void takeBackKeptEdit();

    std::shared_ptr<HistoryScratch> m_undoHistory;
    std::shared_ptr<HistoryScratch> m_redoHistory;
    Function m_function;
    QString m_text;
    QString m_mergeKey;
};

} // namespace Ptv::Data
