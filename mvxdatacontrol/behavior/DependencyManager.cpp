#include "mvxdatacontrol/behavior/DependencyManager.h"

#include <algorithm>
#include <list>
#include <unordered_map>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "data/ModificationItem.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::Group;
using Ptv::MVXData::Content::Package;

namespace {

Package* dependencyManagerPackageOf(const BaseObject* object)
{
    return Ptv::Data::findParent<Package>(object);
}

std::uint64_t dependencyManagerPairKey(std::uint64_t high, std::uint64_t low)
{
    return (high << 32) ^ low;
}

} // namespace

/// The entries and their indexes: by object for the dictionary's signals,
/// by package for re-homing, and counts per (package, designated package)
/// and per (package, uid) for the last-link test, so that every signal and
/// every re-homed entry costs constant time.
class DependencyManager::Impl
{
public:
    struct Entry
    {
        DependencyInfo info;
        std::uint64_t sequence = 0;
        /// Serials of `info.package` and `info.dependencyPackage` (0 for none).
        std::uint64_t packageSerial = 0;
        std::uint64_t dependencySerial = 0;
        /// The URL's dependency uid.
        std::uint32_t uid = 0;
        /// Neighbours among the entries of the same package (the package
        /// index is a list through the entries, so that taking one out
        /// touches only its neighbours).
        Entry* packagePrevious = nullptr;
        Entry* packageNext = nullptr;
        /// The object's address when the entry was made (its key by object).
        const BaseObject* objectKey = nullptr;
    };
    using EntryIterator = std::list<Entry>::iterator;

    explicit Impl(DependencyManager* owner)
        : q(owner)
    {
    }

    /// A number that stands for one object for as long as it lives: a new
    /// object at the address of a dead one gets a new number.
    std::uint64_t serialOf(const BaseObject* object)
    {
        if (!object)
            return 0;
        Serial& serial = serials[object];
        if (!serial.box) {
            serial.box.reset(const_cast<BaseObject*>(object));
            serial.number = ++serialCounter;
        }
        return serial.number;
    }

    void index(Entry& entry)
    {
        Entry*& head = byPackage[entry.packageSerial];
        entry.packagePrevious = nullptr;
        entry.packageNext = head;
        if (head)
            head->packagePrevious = &entry;
        head = &entry;
        if (entry.dependencySerial != 0)
            ++targetCounts[dependencyManagerPairKey(entry.packageSerial, entry.dependencySerial)];
        if (entry.uid != 0)
            ++uidCounts[dependencyManagerPairKey(entry.packageSerial, entry.uid)];
    }

    void unindex(Entry& entry)
    {
        if (entry.packageNext)
            entry.packageNext->packagePrevious = entry.packagePrevious;
        if (entry.packagePrevious) {
            entry.packagePrevious->packageNext = entry.packageNext;
        } else {
            const auto homed = byPackage.find(entry.packageSerial);
            if (homed != byPackage.end() && homed->second == &entry) {
                if (entry.packageNext)
                    homed->second = entry.packageNext;
                else
                    byPackage.erase(homed);
            }
        }
        entry.packagePrevious = nullptr;
        entry.packageNext = nullptr;
        decrement(targetCounts, entry.dependencySerial != 0,
                  dependencyManagerPairKey(entry.packageSerial, entry.dependencySerial));
        decrement(uidCounts, entry.uid != 0, dependencyManagerPairKey(entry.packageSerial, entry.uid));
    }

    static void decrement(std::unordered_map<std::uint64_t, int>& counts, bool counted, std::uint64_t key)
    {
        if (!counted)
            return;
        const auto found = counts.find(key);
        if (found != counts.end() && --found->second <= 0)
            counts.erase(found);
    }

    static int countOf(const std::unordered_map<std::uint64_t, int>& counts, std::uint64_t key)
    {
        const auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    }

    /// Whether no other entry of the entry's package designates the same
    /// dependency: the same package object while the entry's designated
    /// package is loaded, else the same non-zero dependency uid. `indexed`
    /// tells whether the entry itself is counted in the indexes.
    bool isLastLink(const Entry& entry, bool indexed) const
    {
        int others = 0;
        const Package* dependency = entry.info.dependencyPackage.get();
        if (dependency && dependency->isAttachedToRoot()) {
            others = countOf(targetCounts, dependencyManagerPairKey(entry.packageSerial, entry.dependencySerial));
        } else {
            if (entry.uid == 0)
                return true;
            others = countOf(uidCounts, dependencyManagerPairKey(entry.packageSerial, entry.uid));
        }
        if (indexed)
            --others;
        return others <= 0;
    }

    /// The first entry of the object whose URL is equal.
    EntryIterator find(const QString& url, const BaseObject* object)
    {
        if (!object)
            return entries.end();
        auto [first, last] = byObject.equal_range(object);
        EntryIterator found = entries.end();
        while (first != last) {
            // Entries of a dead object (whose address may now be another's)
            // are never matched: their keys go.
            if (first->second->info.object.get() != object) {
                first = byObject.erase(first);
                continue;
            }
            if (found == entries.end() && first->second->info.url == url)
                found = first->second;
            ++first;
        }
        return found;
    }

    EntryIterator append(const QString& url, const ObjectBox& object)
    {
        Entry entry;
        entry.info.url = url;
        entry.info.object = object;
        entry.info.package = PackageBox(dependencyManagerPackageOf(object.get()));
        if (const QSharedPointer<PackagesListManager> packages =
                Ptv::Core::ComponentsTable::getComponent<PackagesListManager>()) {
            const ObjectBox root(packages->getRoot().get());
            entry.info.dependencyPackage = PackageBox(dynamic_cast<Package*>(UrlTools::findBoxes(url, root).get()));
        }
        entry.sequence = ++sequenceCounter;
        entry.packageSerial = serialOf(entry.info.package.get());
        entry.dependencySerial = serialOf(entry.info.dependencyPackage.get());
        entry.uid = UrlTools::getDependencyUid(url);
        entries.push_back(std::move(entry));
        const EntryIterator appended = std::prev(entries.end());
        index(*appended);
        appended->objectKey = object.get();
        if (appended->objectKey)
            byObject.emplace(appended->objectKey, appended);
        ++changes;
        return appended;
    }

    void erase(EntryIterator entry)
    {
        unindex(*entry);
        auto [first, last] = byObject.equal_range(entry->objectKey);
        for (; first != last; ++first) {
            if (first->second == entry) {
                byObject.erase(first);
                break;
            }
        }
        entries.erase(entry);
        ++changes;
    }

    static void registerPackageDependency(const DependencyInfo& info)
    {
        if (const QSharedPointer<PackagesListManager> packages =
                Ptv::Core::ComponentsTable::getComponent<PackagesListManager>())
            packages->addDependency(info.dependencyPackage, info.package);
    }

    static void unregisterPackageDependency(const PackageBox& package, std::uint32_t uid)
    {
        if (const QSharedPointer<PackagesListManager> packages =
                Ptv::Core::ComponentsTable::getComponent<PackagesListManager>())
            packages->removeDependenciesWithUid(package, uid);
    }

    /// The live entry created with the sequence number for the object, or
    /// null.
    Entry* alive(std::uint64_t sequence, const BaseObject* objectKey) const
    {
        auto [first, last] = byObject.equal_range(objectKey);
        for (; first != last; ++first) {
            if (first->second->sequence == sequence)
                return &*first->second;
        }
        return nullptr;
    }

    /// Moves the entry to the package that now holds its object (`home`
    /// when the caller found it already, else looked up). Slots of the
    /// signals may erase entries: when the entries changed during an
    /// announcement, the entry and its package are looked up again. A slot
    /// may also end the manager: false then, and nothing more is done.
    bool rehome(Entry* entry, std::uint64_t sequence, const BaseObject* objectKey, Package* home)
    {
        const Ptv::Core::LifeGuard manager(q);
        const Entry before = *entry;
        std::uint64_t mark = changes;
        Q_EMIT q->packageDependencyAboutToBeDeleted(before.info);
        if (!manager)
            return false;
        Q_EMIT q->packageDependencyInfoRemoved(before.info);
        if (!manager)
            return false;
        if (changes != mark) {
            entry = alive(sequence, objectKey);
            mark = changes;
        }
        const Package* old = before.info.package.get();
        if (isLastLink(before, entry != nullptr) && old && old->isAttachedToRoot()) {
            unregisterPackageDependency(before.info.package, before.uid);
            if (!manager)
                return false;
        }
        Q_EMIT q->packageDependencyDeleted(before.info);
        if (!manager)
            return false;
        if (changes != mark) {
            entry = alive(sequence, objectKey);
            home = nullptr;
        }
        if (!entry)
            return true;
        unindex(*entry);
        entry->info.package = PackageBox(home ? home : dependencyManagerPackageOf(entry->info.object.get()));
        entry->packageSerial = serialOf(entry->info.package.get());
        index(*entry);
        return announceAdded(entry->info);
    }

    /// Announces a new entry (copied: a slot may erase it) and registers
    /// the dependency it stands for; false when a slot ended the manager.
    bool announceAdded(const DependencyInfo info)
    {
        const Ptv::Core::LifeGuard manager(q);
        Q_EMIT q->packageDependencyInfoAdded(info);
        if (!manager)
            return false;
        registerPackageDependency(info);
        if (!manager)
            return false;
        Q_EMIT q->packageDependencyCreated(info);
        return bool(manager);
    }

    /// Re-homes, in creation order, the entries of the package whose object
    /// lies strictly below the moved child. Each entry's new package is
    /// found while its object's ancestors are walked (and so in the cache):
    /// the nearest package between the object and the child, else the
    /// child's own.
    /// False when a slot ended the manager.
    bool rehomeBelow(const BaseObject* child, const Package* oldPackage)
    {
        const auto homed = byPackage.find(serialOf(oldPackage));
        if (homed == byPackage.end())
            return true;
        struct Below
        {
            std::uint64_t sequence;
            const BaseObject* objectKey;
            Entry* entry;
            Package* home;
        };
        Package* const childHome = dependencyManagerPackageOf(child);
        std::vector<Below> below;
        for (Entry* entry = homed->second; entry; entry = entry->packageNext) {
            const BaseObject* object = entry->info.object.get();
            for (const BaseObject* parent = object ? object->parent() : nullptr; parent; parent = parent->parent()) {
                if (parent != child)
                    continue;
                Package* home = childHome;
                for (const BaseObject* step = object; step != child; step = step->parent()) {
                    if (auto* package = dynamic_cast<const Package*>(step)) {
                        home = const_cast<Package*>(package);
                        break;
                    }
                }
                below.push_back({entry->sequence, entry->objectKey, entry, home});
                break;
            }
        }
        std::sort(below.begin(), below.end(),
                  [](const Below& a, const Below& b) { return a.sequence < b.sequence; });
        const std::uint64_t mark = changes;
        for (const Below& item : below) {
            // While no entry came or went, the collected ones are alive and
            // their packages as found.
            if (changes == mark) {
                if (!rehome(item.entry, item.sequence, item.objectKey, item.home))
                    return false;
            } else if (Entry* entry = alive(item.sequence, item.objectKey)) {
                if (!rehome(entry, item.sequence, item.objectKey, nullptr))
                    return false;
            }
        }
        return true;
    }

    /// Registers the listener on a content list and on the content lists of
    /// the folders in it, at any depth.
    void watchContent(Ptv::Data::ContainerList<Ptv::MVXData::Content::ContentObjectBase>& content)
    {
        if (!content.hasListener(&listener))
            content.addListener(listener);
        for (Ptv::MVXData::Content::ContentObjectBase* item : content.items()) {
            if (auto* group = dynamic_cast<Group*>(item))
                watchContent(group->content);
        }
    }

    struct Serial
    {
        Ptv::Data::DataPointerBox<BaseObject> box;
        std::uint64_t number = 0;
    };

    DependencyManager* q;
    std::list<Entry> entries;
    std::unordered_multimap<const BaseObject*, EntryIterator> byObject;
    /// The first entry of each package, by the package's serial.
    std::unordered_map<std::uint64_t, Entry*> byPackage;
    std::unordered_map<std::uint64_t, int> targetCounts;
    std::unordered_map<std::uint64_t, int> uidCounts;
    std::unordered_map<const BaseObject*, Serial> serials;
    std::uint64_t serialCounter = 0;
    /// Moves on whenever an entry comes or goes, so that a handler can tell
    /// whether the slots of a signal changed the list.
    std::uint64_t changes = 0;
    std::uint64_t sequenceCounter = 0;
    Ptv::Data::ListenerBridge<1, 24> listener;
    /// Ended with the manager: the dictionary may still announce while the
    /// packages are torn down at exit.
    boost::signals2::scoped_connection addedConnection;
    boost::signals2::scoped_connection removedConnection;
};

DependencyManager::DependencyManager(const QSharedPointer<DependenciesDictionary>& dictionary,
                                     const QSharedPointer<PackagesListManager>& packagesList)
    : d(std::make_unique<Impl>(this))
{
    d->listener.connect(this, &DependencyManager::onDataMessage);
    if (dictionary) {
        d->addedConnection = dictionary->dependencyAdded.connect(
            [this](const QString& url, const ObjectBox& object) { onDependencyAdded(url, object); });
        d->removedConnection = dictionary->dependencyRemoved.connect(
            [this](const QString& url, const ObjectBox& object) { onDependencyRemoved(url, object); });
    }
    if (packagesList) {
        if (Ptv::MVXData::Content::PackagesList* root = packagesList->getRoot().get()) {
            root->content.addListener(d->listener);
            for (Package* package : root->content.items())
                d->watchContent(package->content);
        }
    }
}

DependencyManager::~DependencyManager()
{
    d->addedConnection.disconnect();
    d->removedConnection.disconnect();
}

void DependencyManager::onDependencyAdded(const QString& url, const ObjectBox& object)
{
    d->announceAdded(d->append(url, object)->info);
}

void DependencyManager::onDependencyRemoved(const QString& url, const ObjectBox& object)
{
    Impl::EntryIterator entry = d->find(url, object.get());
    if (entry == d->entries.end())
        return;
    const Impl::Entry copy = *entry;
    const std::uint64_t changes = d->changes;
    // A slot may end the manager.
    const Ptv::Core::LifeGuard alive(this);
    Q_EMIT packageDependencyAboutToBeDeleted(copy.info);
    if (!alive)
        return;
    if (d->changes == changes) {
        d->erase(entry);
        Q_EMIT packageDependencyInfoRemoved(copy.info);
    } else {
        // A slot changed the list meanwhile.
        entry = d->find(url, object.get());
        if (entry != d->entries.end()) {
            const DependencyInfo removed = entry->info;
            d->erase(entry);
            Q_EMIT packageDependencyInfoRemoved(removed);
        }
    }
    if (!alive)
        return;
    const Package* package = copy.info.package.get();
    if (d->isLastLink(copy, false) && package && package->isAttachedToRoot())
        Impl::unregisterPackageDependency(copy.info.package, copy.uid);
    if (!alive)
        return;
    Q_EMIT packageDependencyDeleted(copy.info);
}

bool DependencyManager::addDependency(const QString& url, const ObjectBox& object)
{
    onDependencyAdded(url, object);
    return true;
}

void DependencyManager::removeDependencyInfo(const QString& url, const ObjectBox& object)
{
    const Impl::EntryIterator entry = d->find(url, object.get());
    if (entry == d->entries.end())
        return;
    const DependencyInfo removed = entry->info;
    d->erase(entry);
    Q_EMIT packageDependencyInfoRemoved(removed);
}

QList<DependencyManager::DependencyInfo> DependencyManager::getDependencyInfosOfPackage(
    const PackageBox& package) const
{
    QList<DependencyInfo> result;
    for (const Impl::Entry& entry : d->entries) {
        if (entry.info.package.get() == package.get())
            result.append(entry.info);
    }
    return result;
}

QList<DependencyManager::DependencyInfo> DependencyManager::getDependencyInfosToPackage(
    const PackageBox& package) const
{
    QList<DependencyInfo> result;
    for (const Impl::Entry& entry : d->entries) {
        if (entry.info.dependencyPackage.get() == package.get())
            result.append(entry.info);
    }
    return result;
}

QList<DependencyManager::DependencyRecord> DependencyManager::getPackageDependencies(const PackageBox& package)
{
    QList<DependencyRecord> records;
    if (!package)
        return records;
    for (const Ptv::MVXData::Content::Dependency* dependency : package->dependencies.items()) {
        DependencyRecord record;
        record.filename = dependency->filename.value();
        record.uid = dependency->uid.value();
        record.type = dependency->type.value();
        record.fileUID = dependency->fileUID.value();
        record.versionUID = dependency->versionUID.value();
        records.append(record);
    }
    return records;
}

std::size_t DependencyManager::size() const
{
    return d->entries.size();
}

void DependencyManager::onDataMessage(const Ptv::Data::DataMessage& message)
{
    BaseObject* container = message.object.get();
    if (!container)
        return;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        if (!item || item->object != container || !item->child)
            continue;
        BaseObject* child = item->child;
        auto* package = dynamic_cast<Package*>(child);
        auto* content = dynamic_cast<Ptv::MVXData::Content::ContentObjectBase*>(child);
        if (!package && !content)
            continue;
        if (item->type == Ptv::Data::ModificationItem::Removed && item->moved) {
            const Package* from = dependencyManagerPackageOf(container);
            const Package* to = dependencyManagerPackageOf(child);
            if (from != to && !d->rehomeBelow(child, from))
                return;
        } else if (item->type == Ptv::Data::ModificationItem::Inserted && !item->moved) {
            // Only objects that are in the list now: one inserted and taken
            // out again in the same modification is not watched.
            if (child->parent() != container)
                continue;
            if (package)
                d->watchContent(package->content);
            else if (auto* group = dynamic_cast<Group*>(child))
                d->watchContent(group->content);
        }
    }
}

} // namespace Ptv::MVXDataControl
