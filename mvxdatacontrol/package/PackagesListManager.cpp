// The list of loaded packages: its construction, the packages in it, their
// undoable insertion and removal with their entries, and the reading of
// package files.
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <functional>

#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include "core/ComponentsTable.h"
#include "core/ICommandManager.h"
#include "core/IXmlValueConverter.h"
#include "core/LifeGuard.h"
#include "core/Msg.h"
#include "core/UrlUtils.h"
#include "core/UndoableCommand.h"
#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::PackagesList;

namespace {

/// Removes (reference) or restores (unreference) a package's entry on undo
/// and redo; the insertion and erasure of the package itself are undone by
/// the data modification that goes with it.
class PackageEntryCommand : public Ptv::Core::UndoableCommand
{
public:
    PackageEntryCommand(PackagesListManager* manager, const PackagesListManager::PackageBox& package)
        : m_manager(manager)
        , m_package(package)
    {
    }

protected:
    void rememberAndRemove()
    {
        PackageEntryTableListener* table = m_manager->getPackageEntries();
        PackageEntry* entry = table ? table->findByPackage(m_package) : nullptr;
        if (!entry)
            return;
        m_uid = static_cast<std::uint32_t>(entry->getUid());
        m_filePath = entry->getFilePath();
        table->removeEntry(m_package);
    }
    void restore()
    {
        if (PackageEntryTableListener* table = m_manager->getPackageEntries())
            table->addEntry(static_cast<int>(m_uid), m_filePath, m_package);
    }

    PackagesListManager* m_manager;
    PackagesListManager::PackageBox m_package;
    std::uint32_t m_uid = 0;
    QString m_filePath;
};

class ReferencePackageCommand final : public PackageEntryCommand
{
public:
    using PackageEntryCommand::PackageEntryCommand;
    bool execute() override { return true; }
    QString name() const override { return QStringLiteral("Reference package"); }
    bool undo() override
    {
        rememberAndRemove();
        return true;
    }
    bool redo() override
    {
        restore();
        return true;
    }
    bool canMergeWith(const Ptv::Core::ICommand::SPtr&) override { return false; }
};

class UnreferencePackageCommand final : public PackageEntryCommand
{
public:
    using PackageEntryCommand::PackageEntryCommand;
    bool execute() override
    {
        rememberAndRemove();
        return true;
    }
    QString name() const override { return QStringLiteral("Unreference package"); }
    bool undo() override
    {
        restore();
        return true;
    }
    bool redo() override { return execute(); }
    bool canMergeWith(const Ptv::Core::ICommand::SPtr&) override { return false; }
};

} // namespace

void PackagesListManager::modifyWithoutCommand(const std::function<void(Ptv::Data::ModificationContext&)>& edit)
{
    auto history = std::make_shared<Ptv::Data::HistoryScratch>();
    Ptv::Data::ModificationContext context(history);
    Ptv::Data::CurrentModificationScope current(&context);
    edit(context);
}

// ---- Construction ----------------------------------------------------------

PackagesListManager::PackagesListManager()
{
    m_commandManager = Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ICommandManager>();
    m_dataModifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    m_root = std::make_unique<PackagesList>();
    m_root->propagateInitializationFinishedToChildren();
    m_rootBox = m_root.get();
    // A modification that both inserts and removes packages reaches both
    // bridges with the same message: each announces its own kind of change.
    m_insertedBridge.connect([this](const Ptv::Data::DataMessage& message) {
        onPackagesContentChanged(message, Ptv::Data::ModificationItem::Inserted);
    });
    m_removedBridge.connect([this](const Ptv::Data::DataMessage& message) {
        onPackagesContentChanged(message, Ptv::Data::ModificationItem::Removed);
    });
    m_root->content.addListener(m_insertedBridge);
    m_root->content.addListener(m_removedBridge);
}

PackagesListManager::~PackagesListManager()
{
    // The list goes for good with its packages (the program is ending):
    // nothing could undo that, so no command, no undo history and no data
    // message is made for it. The packages are deleted at once; tracked
    // pointers to their objects empty themselves as the objects go.
    m_root->content.removeListener(&m_insertedBridge);
    m_root->content.removeListener(&m_removedBridge);
    m_rootBox = nullptr;
    m_root.reset();
}

bool PackagesListManager::hasLiveServices(QSharedPointer<Ptv::Data::DataModifierAsync>& modifier,
                                          QSharedPointer<Ptv::Core::ICommandManager>& commands) const
{
    modifier = m_dataModifier.toStrongRef();
    commands = m_commandManager.toStrongRef();
    return modifier && commands;
}

// ---- The list --------------------------------------------------------------

PackagesListManager::PackageBoxList PackagesListManager::getPackages() const
{
    PackageBoxList packages;
    if (PackagesList* root = m_rootBox.get()) {
        packages.reserve(qsizetype(root->content.size()));
        for (Package* package : root->content.items())
            packages.append(PackageBox(package));
    }
    return packages;
}

PackagesListManager::PackageBox PackagesListManager::getPackageByIndex(int index) const
{
    PackagesList* root = m_rootBox.get();
    if (!root || index < 0 || std::size_t(index) >= root->content.size())
        return {};
    return PackageBox(root->content.itemAt(std::size_t(index)));
}

PackageEntryTableListener* PackagesListManager::getPackageEntries() const
{
    return PackageEntryTableListener::get(m_rootBox.get());
}

PackagesListManager::PackageBox PackagesListManager::findPackageByFilePath(const QString& path) const
{
    PackageEntryTableListener* table = getPackageEntries();
    PackageEntry* entry = table ? table->findByFilePath(path) : nullptr;
    return entry ? entry->getPackage() : PackageBox();
}

PackagesListManager::PackageBox PackagesListManager::findPackageByUid(std::uint32_t uid) const
{
    if (uid == 0)
        return {};
    PackageEntryTableListener* table = getPackageEntries();
    PackageEntry* entry = table ? table->findByUid(static_cast<int>(uid)) : nullptr;
    return entry ? entry->getPackage() : PackageBox();
}

std::uint32_t PackagesListManager::getPackageUid(const PackageBox& package) const
{
    PackageEntryTableListener* table = getPackageEntries();
    PackageEntry* entry = table ? table->findByPackage(package) : nullptr;
    return entry ? static_cast<std::uint32_t>(entry->getUid()) : 0;
}

QString PackagesListManager::getPackageFilePath(const PackageBox& package) const
{
    if (!package)
        return {};
    PackageEntryTableListener* table = getPackageEntries();
    PackageEntry* entry = table ? table->findByPackage(package) : nullptr;
    return entry ? entry->getFilePath() : QString();
}

bool PackagesListManager::setPackageFilePath(const PackageBox& package, const QString& path)
{
    PackageEntryTableListener* table = getPackageEntries();
    if (!table || !table->setFilePath(package, path))
        return false;
    packageFilePathChanged(package, path);
    return true;
}

PackagesListManager::PackageBoxList PackagesListManager::registerData(const QList<Package*>& packages)
{
    PackageBoxList result;
    PackagesList* root = m_rootBox.get();
    if (!root || packages.isEmpty())
        return result;
    auto append = [&](Ptv::Data::ModificationContext& context) {
        for (Package* package : packages) {
            root->content.pushBack(context, package);
            result.append(PackageBox(package));
        }
        return true;
    };
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::Core::ICommandManager> commands;
    if (hasLiveServices(modifier, commands)) {
        for (Package* package : packages)
            commands->execute(Ptv::Core::ICommand::SPtr(new ReferencePackageCommand(this, PackageBox(package))));
        modifier->executeModification(append, QString(), QString());
    } else {
        modifyWithoutCommand(append);
    }
    return result;
}

bool PackagesListManager::unregisterData(const PackageBoxList& packages)
{
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::Core::ICommandManager> commands;
    if (hasLiveServices(modifier, commands)) {
        unregisterDataCommand_(packages);
        return true;
    }
    if (PackageEntryTableListener* table = getPackageEntries()) {
        for (const PackageBox& package : packages)
            table->removeEntry(package);
    }
    modifyWithoutCommand([&](Ptv::Data::ModificationContext& context) {
        PackagesList* root = m_rootBox.get();
        for (const PackageBox& package : packages) {
            if (root && package)
                root->content.eraseObject(context, package.get());
        }
    });
    return true;
}

bool PackagesListManager::unregisterDataCommand_(const PackageBoxList& packages)
{
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::Core::ICommandManager> commands;
    if (!hasLiveServices(modifier, commands))
        return unregisterData(packages);
    for (const PackageBox& package : packages)
        commands->execute(Ptv::Core::ICommand::SPtr(new UnreferencePackageCommand(this, package)));
    modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            PackagesList* root = m_rootBox.get();
            for (const PackageBox& package : packages) {
                if (root && package)
                    root->content.eraseObject(context, package.get());
            }
            return true;
        },
        QString(), QString());
    return true;
}

void PackagesListManager::onPackagesContentChanged(const Ptv::Data::DataMessage& message, int change)
{
    PackagesList* root = m_rootBox.get();
    if (!root || message.object.get() != &root->content)
        return;
    // The modification items name the packages themselves, so that an
    // announcement costs nothing for the packages that stay.
    PackageEntryTableListener* table = getPackageEntries();
    // A slot may end the list (the program shuts its services down).
    const Ptv::Core::LifeGuard alive(this);
    for (const Ptv::Data::ModificationItem* item : message.items) {
        if (!item || item->object != &root->content || item->type != change)
            continue;
        auto* package = dynamic_cast<Package*>(item->child);
        if (change == Ptv::Data::ModificationItem::Inserted) {
            if (!package || package->parent() != &root->content)
                continue;
            Q_EMIT packageAdded(table ? table->findByPackage(PackageBox(package)) : nullptr);
        } else {
            // The entry went before the package; nothing stands for it now.
            Q_EMIT packageRemoved(nullptr);
        }
        if (!alive)
            return;
    }
}

// ---- Files -------------------------------------------------------------------

PackagesListManager::PackageBox PackagesListManager::readPackageFile(const QString& path, bool& failed,
                                                                     const Ptv::Core::ProgressCB& progress,
                                                                     const ConfirmUpdate& confirm,
                                                                     const ConverterList* converters,
                                                                     const std::shared_ptr<Ptv::Core::Msg>& report,
                                                                     bool* updated, int& readFlags)
{
    Ptv::Core::Msg::SPtr fileReport;
    if (report)
        fileReport = Ptv::Core::Msg::SPtr::create(QFileInfo(path).fileName(), Ptv::Core::Msg::Info);

    const QUrl url = Ptv::Core::UrlUtils::hasScheme(Ptv::Core::UrlUtils::normalizeDriveLetter(path))
        ? QUrl(path)
        : Ptv::Core::UrlUtils::fileUrl(path);

    PackageReader::Converters readerConverters;
    if (converters) {
        for (const QSharedPointer<Ptv::Core::IXmlValueConverter>& converter : *converters) {
            if (converter)
                readerConverters.push_back(
                    std::shared_ptr<Ptv::Core::IXmlValueConverter>(converter.get(), [converter](auto*) {}));
        }
    }
    Package* package = nullptr;
    {
        PackageReader reader;
        package = reader.read(url, fileReport, const_cast<Ptv::Core::ProgressCB*>(&progress), confirm,
                              &readerConverters, updated, readFlags);
    }
    if (report && fileReport && !fileReport->children().isEmpty())
        report->addChild(fileReport);
    failed = package == nullptr;
    return PackageBox(package);
}

PackagesListManager::PackageBox PackagesListManager::createUnsavedPackage(const QString& name)
{
    Package* package =
        Ptv::MVXData::Content::createPackage(name.isEmpty() ? QStringLiteral("Unsaved Package") : name, QString());
    package->fileUID.setValueNoHistory(QUuid::createUuid().toString(QUuid::WithBraces).toStdString());
    return PackageBox(package);
}

} // namespace Ptv::MVXDataControl
