#include "core/CommandGroups.h"

#include <QtGlobal>

#include "core/BeginGroupCommand.h"
#include "core/ComponentsTable.h"
#include "core/EndGroupCommand.h"
#include "core/ICommandManager.h"
#include "core/NotUndoableCommandGroup.h"
#include "core/UndoableCommandGroup.h"

namespace Ptv::Core {

namespace {

/// Qt warning without file, line or function.
void warnWithoutLocation(const char* text)
{
    QMessageLogger(nullptr, 0, nullptr).warning("%s", text);
}

void beginGroup(const QSharedPointer<ICommandGroup>& group)
{
    const QSharedPointer<ICommandManager> manager = ComponentsTable::getComponent<ICommandManager>();
    if (!manager) {
        warnWithoutLocation("No command manager available for transaction.");
        return;
    }
    manager->execute(ICommand::SPtr(new BeginGroupCommand(group)));
}

} // namespace

void beginUndoableCommandGroup(const QString& name)
{
    beginGroup(QSharedPointer<ICommandGroup>(new UndoableCommandGroup(name)));
}

void beginNotUndoableCommandGroup()
{
    beginGroup(QSharedPointer<ICommandGroup>(new NotUndoableCommandGroup()));
}

void endCommandGroup()
{
    const QSharedPointer<ICommandManager> manager = ComponentsTable::getComponent<ICommandManager>();
    if (!manager) {
        warnWithoutLocation("No command manager available for commit.");
        return;
    }
    manager->execute(ICommand::SPtr(new EndGroupCommand()));
}

} // namespace Ptv::Core
