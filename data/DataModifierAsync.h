#pragma once

#include <functional>

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {
class ICommandManager;
}

namespace Ptv::Data {

class ModificationContext;

/// The service through which every undoable data edit runs: it wraps the
/// edit function into a `CommandDataModification` and has the command
/// manager execute it at once. Registered in the component table.
class DataModifierAsync : public QObject
{
public:
    using Function = std::function<bool(ModificationContext&)>;

    explicit DataModifierAsync(QSharedPointer<Ptv::Core::ICommandManager> commandManager);
    ~DataModifierAsync() override;

    /// Runs the function as one undoable command named by the undo text;
    /// commands with the same non-empty merge key may merge. A function that
    /// returns false leaves the data as it was.
    void executeModification(Function function, const QString& undoText, const QString& mergeKey = QString());

    const QSharedPointer<Ptv::Core::ICommandManager>& commandManager() const { return m_commandManager; }

private:
    QSharedPointer<Ptv::Core::ICommandManager> m_commandManager;
};

} // namespace Ptv::Data
