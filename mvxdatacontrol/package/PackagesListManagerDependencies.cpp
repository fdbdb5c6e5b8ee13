// Registration of packages read together (uids that no other loaded package
// uses, the referrers' dependencies and URLs following a uid that had to
// change) and the repair, addition, removal and collection of dependencies.
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "core/PathNames.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QHash>
#include <QSet>

#include "core/CommandGroupBlock.h"
#include "core/Log.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/UpdaterTools.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Dependency;
using Ptv::MVXData::Content::Package;

namespace {

const QString& logCategory()
{
    static const QString category = QStringLiteral("MVXDataControl/PackagesListManager");
    return category;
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
    // Until the list has it, the dependency is ours: an edit that fails (a
    // listener that throws) closes the group and drops it.
    std::unique_ptr<Dependency> owned(dependency);
    Ptv::Core::CommandGroupBlock group = Ptv::Core::CommandGroupBlock::notUndoable();
    modifier->executeModification(
        [package, &owned](Ptv::Data::ModificationContext& context) {
            package->dependencies.pushBack(context, owned.get());
            owned.release();
            return true;
        },
        QString(), QString());
    group.end();
}

} // namespace

bool PackagesListManager::removeDependency(Package* package, Dependency* dependency)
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
                                      : isSamePackageFile(Ptv::Core::PathNames::text(file), record.path)) {
                    dependency = candidate;
                    break;
                }
            }
            if (!dependency)
                dependency = sameUid;
        }
        if (!dependency)
            return;
        const std::string path = Ptv::Core::PathNames::bytes(record.path);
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
                const QString text = Ptv::Core::PathNames::text(attribute->value());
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
        QString text = Ptv::Core::PathNames::text(attribute->value());
        if (UrlTools::setDependencyUid(text, remapTable[attribute]))
            attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(text));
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
    // The dependency kept for each file named, by its canonical path.
    QHash<QString, Dependency*> listedFiles;
    QList<Dependency*> removals;
    // A dependency naming the package's own file stands for the package
    // itself, as "?himself" does: the package's URLs naming its uid must keep
    // naming the package. It becomes the package's "?himself" dependency, or
    // when there is one already, goes and its uid is renamed to that one's.
    // A second dependency on a file goes the same way: the URLs naming it
    // name the dependency kept for the file.
    Dependency* ownDependency = nullptr;
    for (Dependency* dependency : package->dependencies.items()) {
        if (dependency->filename.value() == Dependency::selfFileName()) {
            ownDependency = dependency;
            break;
        }
    }
    std::unordered_map<std::uint32_t, std::uint32_t> renamedUids;
    const auto removeFor = [&](Dependency* removed, const Dependency* kept) {
        if (removed->uid.value() != kept->uid.value())
            renamedUids[removed->uid.value()] = kept->uid.value();
        removals.append(removed);
    };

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
        const QString path = Ptv::Core::PathNames::text(file);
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
                removeFor(dependency, ownDependency);
                continue;
            }
            if (const Dependency* kept = listedFiles.value(canonical)) {
                Ptv::Core::Log::warning(logCategory(), QStringLiteral("Removed multi dependency '%1'").arg(path));
                removeFor(dependency, kept);
                continue;
            }
            listedFiles.insert(canonical, dependency);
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
    // A uid that a dependency staying holds names that one already: its
    // URLs stay as they are.
    if (!renamedUids.empty()) {
        const QSet<Dependency*> removed(removals.cbegin(), removals.cend());
        for (Dependency* dependency : package->dependencies.items()) {
            if (!removed.contains(dependency))
                renamedUids.erase(dependency->uid.value());
        }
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
                QString text = Ptv::Core::PathNames::text(attribute->value());
                if (!UrlTools::isValidUrl(text))
                    return true;
                const auto renamed = renamedUids.find(UrlTools::getDependencyUid(text));
                if (renamed != renamedUids.end() && UrlTools::setDependencyUid(text, renamed->second))
                    attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(text));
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
                                                                   : Ptv::Core::PathNames::bytes(entry->getFilePath()));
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
    // Depth first, each package after its dependencies, on a stack of its
    // own: a chain of packages each depending on the next is as deep as the
    // chain is long.
    std::unordered_set<const Package*> entered;
    std::unordered_set<const Package*> appended;
    for (const PackageToLoad& existing : collected)
        appended.insert(existing.package.get());
    struct Visit
    {
        PackageToLoad record;
        PackageToLoadList dependencies;
        qsizetype next = 0;
    };
    std::vector<Visit> stack;
    const auto enter = [this, &entered, &stack](const PackageToLoad& current) {
        entered.insert(current.package.get());
        stack.push_back({current, repairDependencies(current), 0});
    };
    enter(record);
    while (!stack.empty()) {
        Visit& visit = stack.back();
        if (visit.next < visit.dependencies.size()) {
            const PackageToLoad dependency = visit.dependencies.at(visit.next++);
            if (dependency.package.get() != visit.record.package.get() &&
                entered.count(dependency.package.get()) == 0)
                enter(dependency);
            continue;
        }
        if (appended.insert(visit.record.package.get()).second)
            collected.append(visit.record);
        stack.pop_back();
    }
}

} // namespace Ptv::MVXDataControl
