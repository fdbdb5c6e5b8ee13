#include "mvxdatacontrol/package/PackagesListManager.h"

#include <unordered_map>
#include <unordered_set>

#include <QSet>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include "core/CommandGroups.h"
#include "core/ComponentsTable.h"
#include "core/ICommandManager.h"
#include "core/IXmlValueConverter.h"
#include "core/Log.h"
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
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/UpdaterTools.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/package/PackageListener.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Dependency;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::PackagesList;

namespace {

const QString& logCategory()
{
    static const QString category = QStringLiteral("MVXDataControl/PackagesListManager");
    return category;
}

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

/// Runs the edit in a history and a modification context of its own, for
/// changes made when no data modifier is there to run them.
template <typename Function>
void modifyWithoutCommand(Function&& function)
{
    auto history = std::make_shared<Ptv::Data::HistoryScratch>();
    Ptv::Data::ModificationContext context(history);
    Ptv::Data::CurrentModificationScope current(&context);
    function(context);
}

/// Appends the dependency to the package's dependencies: inside the running
/// modification when there is one (a consequence of an edit is undone and
/// redone with it, and the listeners that run the edit's delivery are not
/// entered again from inside it), else through the data modifier in a
/// command group kept out of the undo history, or directly when there is no
/// modifier.
void registerDependency(const QSharedPointer<Ptv::Data::DataModifierAsync>& modifier, Package* package,
                        Dependency* dependency)
{
    if (Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current()) {
        package->dependencies.pushBack(*running, dependency);
        return;
    }
    if (!modifier) {
        package->dependencies.pushBackNoHistory(dependency);
        return;
    }
    Ptv::Core::beginNotUndoableCommandGroup();
    bool appended = false;
    modifier->executeModification(
        [package, dependency, &appended](Ptv::Data::ModificationContext& context) {
            package->dependencies.pushBack(context, dependency);
            appended = true;
            return true;
        },
        QString(), QString());
    Ptv::Core::endCommandGroup();
    if (!appended)
        delete dependency;
}

/// Erases the dependency from the package: inside the running modification
/// when there is one (a consequence of an edit is undone and redone with
/// it), else in a modification of its own (not undoable from the command
/// history); false when it is not there.
bool removeDependency(Package* package, Dependency* dependency)
{
    if (!package || package->dependencies.indexOf(dependency) < 0)
        return false;
    if (Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current()) {
        package->dependencies.eraseObject(*running, dependency);
        return true;
    }
    modifyWithoutCommand(
        [&](Ptv::Data::ModificationContext& context) { package->dependencies.eraseObject(context, dependency); });
    return true;
}

QString textOf(const std::string& value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace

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
    }
}

// ---- Registration ----------------------------------------------------------

PackagesListManager::PackageBoxList PackagesListManager::registerPackages(const PackageToLoadList& records)
{
    PackageEntryTableListener* table = getPackageEntries();
    if (!table)
        return {};

    std::unordered_set<std::uint32_t> batchUids;
    for (const PackageToLoad& record : records)
        batchUids.insert(record.uid);
    auto drawUid = [&] {
        const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw([&](std::uint32_t candidate) {
            return table->findByUid(static_cast<int>(candidate)) != nullptr || batchUids.count(candidate) != 0;
        });
        batchUids.insert(uid);
        return uid;
    };

    using UrlAttribute = Ptv::Data::Attribute<std::string>;
    std::unordered_map<UrlAttribute*, std::uint32_t> remapTable;
    std::vector<UrlAttribute*> remapOrder;
    // The uid changes of each referring package (old uid to new, a later
    // change of the same old uid replacing an earlier one), in the order
    // the packages first change: each package is walked once for all of
    // them, however many of its dependencies change.
    std::vector<Package*> remappedReferrers;
    std::unordered_map<Package*, std::unordered_map<std::uint32_t, std::uint32_t>> referrerRemaps;

    auto remap = [&](const PackageToLoad& record, std::uint32_t uid) {
        Package* referrer = record.referrer.get();
        if (!referrer || record.uid == 0 || uid == record.uid)
            return;
        // The record's own dependency; a record made by hand names none, and
        // then the referrer's dependency on the same file (or, failing
        // that, the first one with the old uid) stands for it.
        Dependency* dependency = record.dependency.get();
        if (dependency && (dependency->parent() != &referrer->dependencies || dependency->uid.value() != record.uid))
            dependency = nullptr;
        if (!dependency) {
            Dependency* sameUid = nullptr;
            for (Dependency* candidate : referrer->dependencies.items()) {
                if (candidate->uid.value() != record.uid)
                    continue;
                if (!sameUid)
                    sameUid = candidate;
                const std::string& file = candidate->filename.value();
                if (file == Dependency::selfFileName() ? record.package.get() == referrer
                                      : isSamePackageFile(textOf(file), record.path)) {
                    dependency = candidate;
                    break;
                }
            }
            if (!dependency)
                dependency = sameUid;
        }
        if (!dependency)
            return;
        const std::string path = record.path.toStdString();
        if (dependency->filename.value() != Dependency::selfFileName() && dependency->filename.value() != path)
            dependency->filename.setValueNoHistory(path);
        dependency->uid.setValueNoHistory(uid);

        auto& remaps = referrerRemaps[referrer];
        if (remaps.empty())
            remappedReferrers.push_back(referrer);
        remaps[record.uid] = uid;
    };

    // The URLs of every referring package that name a changed uid, found in
    // one walk of the package; they are rewritten once all records are
    // through.
    auto collectRemappedUrls = [&](Package* referrer) {
        const auto& remaps = referrerRemaps[referrer];
        UpdaterTools::Data::recForAllChildren(
            referrer,
            [&](Ptv::Data::BaseObject* object) {
                if (!object->isAttribute())
                    return true;
                auto* attribute = dynamic_cast<UrlAttribute*>(object);
                if (!attribute)
                    return true;
                const QString text = textOf(attribute->value());
                if (!UrlTools::isValidUrl(text))
                    return true;
                const unsigned named = UrlTools::getDependencyUid(text);
                const auto change = named != 0 ? remaps.find(named) : remaps.end();
                if (change != remaps.end()) {
                    if (remapTable.emplace(attribute, change->second).second)
                        remapOrder.push_back(attribute);
                    else
                        remapTable[attribute] = change->second;
                }
                return true;
            },
            UpdaterTools::Data::AfterChildren);
    };

    QList<Package*> accepted;
    for (const PackageToLoad& record : records) {
        // Choose the uid.
        std::uint32_t uid = 0;
        PackageEntry* sameFile = table->findByFilePath(record.path);
        if (record.uid == 0) {
            // A file that is registered already keeps its registration.
            uid = sameFile ? static_cast<std::uint32_t>(sameFile->getUid()) : drawUid();
            remap(record, uid);
        } else if (PackageEntry* owner = table->findByUid(static_cast<int>(record.uid))) {
            const bool sameRegistration = !record.path.isEmpty()
                ? owner == sameFile
                : owner->getFilePath().isEmpty() && owner->getPackage() == record.package;
            if (sameRegistration) {
                uid = record.uid;
            } else {
                uid = sameFile ? static_cast<std::uint32_t>(sameFile->getUid()) : drawUid();
                remap(record, uid);
            }
        } else if (sameFile) {
            // This is also the road of a "?himself" record: its package is
            // registered already (as an input under a freshly drawn uid, or
            // under the uid its referrer names), so its dependency on itself
            // is redrawn to that uid instead of keeping the uid the file
            // wrote. A self-dependency names the package's own entry,
            // whatever uid that has; kept so on purpose.
            uid = static_cast<std::uint32_t>(sameFile->getUid());
            remap(record, uid);
        } else {
            uid = record.uid;
        }

        // Record the entry; a package registered under u already is not
        // inserted again.
        Package* package = record.package.get();
        if (!table->findByUid(static_cast<int>(uid)) && package
            && table->addEntry(static_cast<int>(uid), record.path, record.package)) {
            accepted.append(package);
            continue;
        }
        // Not taken: its file (or the object itself) is registered already.
        // A copy read again that hangs nowhere would be lost; it goes now.
        if (package && !package->parent() && !table->findByPackage(record.package)) {
            Ptv::Core::Log::warning(
                logCategory(),
                QStringLiteral("Package '%1' is loaded already; the copy read again is discarded").arg(record.path));
            delete package;
        }
    }

    for (Package* referrer : remappedReferrers)
        collectRemappedUrls(referrer);
    for (UrlAttribute* attribute : remapOrder) {
        QString text = textOf(attribute->value());
        if (UrlTools::setDependencyUid(text, remapTable[attribute]))
            attribute->setValueNoHistory(text.toStdString());
    }
    return registerData(accepted);
}

// ---- Dependencies ----------------------------------------------------------

PackageToLoadList PackagesListManager::repairDependencies(const PackageToLoad& record)
{
    PackageToLoadList result;
    Package* package = record.package.get();
    if (!package)
        return result;
    PackageEntryTableListener* table = getPackageEntries();
    const QString ownFile = canonicalPackageFilePath(record.path);
    QSet<QString> listedFiles;
    QList<Dependency*> removals;
    // A dependency naming the package's own file stands for the package
    // itself, as "?himself" does: the package's URLs naming its uid must keep
    // naming the package. It becomes the package's "?himself" dependency, or
    // when there is one already, goes and its uid is renamed to that one's.
    Dependency* ownDependency = nullptr;
    for (Dependency* dependency : package->dependencies.items()) {
        if (dependency->filename.value() == Dependency::selfFileName()) {
            ownDependency = dependency;
            break;
        }
    }
    std::unordered_map<std::uint32_t, std::uint32_t> renamedUids;

    for (Dependency* dependency : package->dependencies.items()) {
        const std::string& file = dependency->filename.value();
        PackageToLoad found;
        found.referrer = record.package;
        found.dependency = dependency;
        if (file == Dependency::selfFileName()) {
            found.uid = dependency->uid.value();
            found.path = record.path;
            found.package = record.package;
            result.append(found);
            continue;
        }
        const QString path = textOf(file);
        if (!file.empty()) {
            const QString canonical = canonicalPackageFilePath(path);
            if (!ownFile.isEmpty() && canonical == ownFile) {
                if (!ownDependency) {
                    Ptv::Core::Log::warning(
                        logCategory(),
                        QStringLiteral("Replaced bad himself dependency %1 by \"?himself\"").arg(path));
                    dependency->filename.setValueNoHistory(Dependency::selfFileName());
                    ownDependency = dependency;
                    found.uid = dependency->uid.value();
                    found.path = record.path;
                    found.package = record.package;
                    result.append(found);
                    continue;
                }
                Ptv::Core::Log::warning(logCategory(), QStringLiteral("Removed bad himself dependency %1").arg(path));
                if (dependency->uid.value() != ownDependency->uid.value())
                    renamedUids[dependency->uid.value()] = ownDependency->uid.value();
                removals.append(dependency);
                continue;
            }
            if (listedFiles.contains(canonical)) {
                Ptv::Core::Log::warning(logCategory(), QStringLiteral("Removed multi dependency '%1'").arg(path));
                removals.append(dependency);
                continue;
            }
            listedFiles.insert(canonical);
            if (PackageEntry* entry = table ? table->findByFilePath(path) : nullptr) {
                Package* loaded = entry->getPackage().get();
                if (loaded && loaded->isAttachedToRoot())
                    found.package = entry->getPackage();
            }
            found.uid = dependency->uid.value();
            found.path = path;
            result.append(found);
            continue;
        }
        PackageEntry* entry = table ? table->findByUid(static_cast<int>(dependency->uid.value())) : nullptr;
        if (!entry)
            continue;
        found.uid = static_cast<std::uint32_t>(entry->getUid());
        found.path = entry->getFilePath();
        found.package = entry->getPackage();
        result.append(found);
    }
    for (Dependency* dependency : removals)
        removeDependency(package, dependency);
    if (!renamedUids.empty()) {
        UpdaterTools::Data::recForAllChildren(
            package,
            [&renamedUids](Ptv::Data::BaseObject* object) {
                auto* attribute = object->isAttribute() ? dynamic_cast<Ptv::Data::Attribute<std::string>*>(object)
                                                        : nullptr;
                if (!attribute)
                    return true;
                QString text = textOf(attribute->value());
                if (!UrlTools::isValidUrl(text))
                    return true;
                const auto renamed = renamedUids.find(UrlTools::getDependencyUid(text));
                if (renamed != renamedUids.end() && UrlTools::setDependencyUid(text, renamed->second))
                    attribute->setValueNoHistory(text.toStdString());
                return true;
            },
            UpdaterTools::Data::AfterChildren);
    }
    return result;
}

bool PackagesListManager::addDependency(const PackageBox& referenced, const PackageBox& depending)
{
    if (!referenced || !depending)
        return false;
    PackageEntryTableListener* table = getPackageEntries();
    PackageEntry* entry = table ? table->findByPackage(referenced) : nullptr;
    if (!entry || entry->getUid() == 0)
        return false;
    const std::uint32_t uid = static_cast<std::uint32_t>(entry->getUid());
    for (Dependency* dependency : depending->dependencies.items()) {
        if (dependency->uid.value() == uid)
            return true;
    }
    auto* dependency = new Dependency();
    dependency->filename.setValueNoHistory(referenced == depending ? Dependency::selfFileName()
                                                                   : entry->getFilePath().toStdString());
    dependency->uid.setValueNoHistory(uid);
    dependency->type.setValueNoHistory("package");
    registerDependency(m_dataModifier.toStrongRef(), depending.get(), dependency);
    return true;
}

void PackagesListManager::removeDependenciesWithUid(const PackageBox& package, std::uint32_t uid)
{
    if (!package || uid == 0)
        return;
    QList<Dependency*> removals;
    for (Dependency* dependency : package->dependencies.items()) {
        if (dependency->uid.value() == uid)
            removals.append(dependency);
    }
    for (Dependency* dependency : removals)
        removeDependency(package.get(), dependency);
}

void PackagesListManager::collectDependencies(PackageToLoadList& collected, const PackageToLoad& record)
{
    std::unordered_set<const Package*> entered;
    std::unordered_set<const Package*> appended;
    for (const PackageToLoad& existing : collected)
        appended.insert(existing.package.get());
    std::function<void(const PackageToLoad&)> collect = [&](const PackageToLoad& current) {
        entered.insert(current.package.get());
        for (const PackageToLoad& dependency : repairDependencies(current)) {
            if (dependency.package.get() == current.package.get())
                continue;
            if (entered.count(dependency.package.get()) != 0)
                continue;
            collect(dependency);
        }
        if (appended.insert(current.package.get()).second)
            collected.append(current);
    };
    collect(record);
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
        : QUrl::fromLocalFile(path);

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

// ---- Identifier paths -------------------------------------------------------------

namespace {

/// Whether the attribute may hold an object URL that names items by path.
Ptv::Data::Attribute<std::string>* examinedAttribute(Ptv::Data::BaseObject* object)
{
    if (!object->isAttribute())
        return nullptr;
    const Ptv::Data::XmlName& name = object->xmlName();
    if (name.name != QLatin1String("path") && name.name != QLatin1String("constantValueString")
        && name.name != QLatin1String("value") && (name.converterMask & 2) == 0)
        return nullptr;
    return dynamic_cast<Ptv::Data::Attribute<std::string>*>(object);
}

/// Visits the object and everything below it, depth first, passing over the
/// packages whose listener is not active.
void walkAttributes(Ptv::Data::BaseObject* object, const std::function<void(Ptv::Data::Attribute<std::string>&)>& visit)
{
    if (auto* package = dynamic_cast<Package*>(object)) {
        if (!(PackageListener::get(package)->flags() & PackageListener::Active))
            return;
    }
    if (Ptv::Data::Attribute<std::string>* attribute = examinedAttribute(object))
        visit(*attribute);
    object->forEachChild([&visit](Ptv::Data::BaseObject* child) {
        walkAttributes(child, visit);
        return false;
    });
}

} // namespace

QStringList PackagesListManager::getAffectedPaths(const QString& oldPath) const
{
    QStringList affected;
    PackagesList* root = m_rootBox.get();
    if (!root)
        return affected;
    walkAttributes(root, [&](Ptv::Data::Attribute<std::string>& attribute) {
        QString text = textOf(attribute.value());
        if (!UrlTools::isValidUrl(text))
            return;
        if (!UrlTools::hasDependencyQuery(text)) {
            const UrlTools::ObjectBox designated = UrlTools::getBoxesFromUrl(root, text);
            if (designated)
                text = UrlTools::getObjectUrl(designated.get());
        }
        if (UrlTools::isValidUrl(text) && UrlTools::matchesPrefix(oldPath, text))
            affected.append(text);
    });
    return affected;
}

bool PackagesListManager::replaceOldIdentifierInPath(Ptv::Data::ModificationContext& context,
                                                     Ptv::Data::BaseObject* root, const QStringList& urls,
                                                     const QString& newPath, const QString& oldPath) const
{
    if (urls.isEmpty() || newPath == oldPath || !root)
        return false;
    const QSet<QString> listed(urls.begin(), urls.end());
    walkAttributes(root, [&](Ptv::Data::Attribute<std::string>& attribute) {
        QString text = textOf(attribute.value());
        if (!listed.contains(text))
            return;
        UrlTools::replacePrefix(oldPath, newPath, text);
        attribute.setValue(context, text.toStdString());
    });
    return true;
}

} // namespace Ptv::MVXDataControl
