/*
 * Builds the services in order of need: the log recorder first, then the command manager, the data
 * modifier that runs on it, and last the packages list. A handler on the command manager appends
 * commands that succeed to `executed`, which the lookup by name and the undo and redo helpers
 * read. Packages start detached and are handed over by registering a record of them.
 */
#include "PackagesListFixture.h"

#include "core/IUndoableCommand.h"
#include "mvxdata/content/Package.h"

namespace PackagesListFixture {

using Ptv::MVXData::Content::Package;

QStringList LogRecorder::texts(int level, const QString& category) const
{
    QStringList result;
    for (const auto& [lineLevel, lineCategory, text] : lines) {
        if (lineLevel == level && lineCategory == category)
            result.append(text);
    }
    return result;
}

Services::Services()
    : log(QSharedPointer<LogRecorder>::create())
    , m_logScope(log)
{
    commands = registration.add(new Ptv::Core::CommandManager());
    modifier = registration.add(new Ptv::Data::DataModifierAsync(commands));
    // The handler writes into this object, so it must not run once `executed` is gone.
    QObject::connect(commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal, commands.get(),
                     [this](const Ptv::Core::ICommand::SPtr& command) { executed.append(command); });
    packages = registration.add(new Ptv::MVXDataControl::PackagesListManager());
}

Services::~Services()
{
    // The recorded commands are let go before the list whose changes they stand for.
    executed.clear();
    packages.reset();
}

Package* Services::newPackage(const std::string& identifier)
{
    auto* package = new Package();
    package->identifier.setValueNoHistory(identifier);
    return package;
}

Package* Services::addPackage(const std::string& identifier, const QString& path)
{
    Package* package = newPackage(identifier);
    packages->registerPackages({record(package, 0, path)});
    return package;
}

Ptv::MVXDataControl::PackageToLoad Services::record(Package* package, std::uint32_t uid, const QString& path,
                                                    Package* referrer)
{
    Ptv::MVXDataControl::PackageToLoad result;
    result.uid = uid;
    result.path = path;
    result.package = package;
    result.referrer = referrer;
    return result;
}

QList<Ptv::Core::ICommand::SPtr> Services::commandsNamed(const QString& name) const
{
    QList<Ptv::Core::ICommand::SPtr> result;
    for (const Ptv::Core::ICommand::SPtr& command : executed) {
        if (command->name() == name)
            result.append(command);
    }
    return result;
}

bool Services::undoLast()
{
    if (executed.isEmpty())
        return false;
    // A command that cannot be undone casts to null and answers false, like an empty list. The
    // command is not taken off `executed` here, so redoLast() can reach the same one.
    auto undoable = executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    return undoable && undoable->undo();
}

bool Services::redoLast()
{
    if (executed.isEmpty())
        return false;
    auto undoable = executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    return undoable && undoable->redo();
}

} // namespace PackagesListFixture
