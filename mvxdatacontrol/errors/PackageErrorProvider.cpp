/*
 * Turns each dependency whose uid finds no loaded package into a warning and remembers the package
 * under that uid. check() fills m_waiting, packageAdded takes entries out and rechecks them, and
 * packageRemoved rechecks the listed packages that have dependencies. The signals are connected
 * lazily by packagesListManager(), so no load or unload is followed until a check has found the
 * list component.
 */
#include "mvxdatacontrol/errors/PackageErrorProvider.h"
#include "core/PathNames.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/ComponentsTable.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::Package;

PackageErrorProvider::PackageErrorProvider()
    : SingleDataErrorProvider("PackageErrorProvider", {})
{
}

PackageErrorProvider::~PackageErrorProvider()
{
    // Deleting the receiver drops both connections, whose lambdas capture this, before the members
    // they use are destroyed.
    m_listConnections.reset();
    m_packagesListManager.clear();
}

PackageErrorProvider& PackageErrorProvider::instance()
{
    static PackageErrorProvider provider;
    return provider;
}

bool PackageErrorProvider::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    return dynamic_cast<const Package*>(object) != nullptr;
}

PackageErrorProvider::DependencyList* PackageErrorProvider::getField(Package* package)
{
    return package ? &package->dependencies : nullptr;
}

Ptv::Data::BaseObject* PackageErrorProvider::getMessageTarget(Package* package)
{
    return package;
}

QSharedPointer<PackagesListManager> PackageErrorProvider::packagesListManager()
{
    // The weak reference does not keep the list alive. Once it has expired, the component table is
    // asked again and the new list gets its own connections.
    QSharedPointer<PackagesListManager> manager = m_packagesListManager.toStrongRef();
    if (manager)
        return manager;
    manager = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    if (!manager)
        return manager;
    m_packagesListManager = manager;
    m_waiting.clear();
    // A package that becomes loaded may resolve the dependencies of the
    // packages waiting for its uid; an unloaded one may break some.
    m_listConnections = std::make_unique<QObject>();
    QObject::connect(manager.data(), &PackagesListManager::packageAdded, m_listConnections.get(),
                     [this](const PackageEntry* entry) { onPackageAdded(entry); });
    QObject::connect(manager.data(), &PackagesListManager::packageRemoved, m_listConnections.get(),
                     [this](const PackageEntry*) { onPackagesRemoved(); });
    return manager;
}

QSharedPointer<Msg> PackageErrorProvider::check(DependencyList* dependencies)
{
    const QSharedPointer<PackagesListManager> manager = packagesListManager();
    if (!manager || !dependencies)
        return {};
    // Without a package as parent the names are still reported, but nothing is registered to wait.
    auto* package = dynamic_cast<Package*>(dependencies->parent());
    QStringList names;
    for (Ptv::MVXData::Content::Dependency* dependency : dependencies->items()) {
        const std::uint32_t uid = dependency->uid.value();
        if (manager->findPackageByUid(uid))
            continue;
        names.append(Ptv::Core::PathNames::text(dependency->filename.value()));
        // Uid 0 is reported but never waited for. Two dependencies on the same missing uid give
        // two names but one waiting entry, as emplace keeps the first.
        if (package && uid != 0)
            m_waiting[uid].emplace(package, PackageBox(package));
    }
    if (names.isEmpty())
        return {};
    QSharedPointer<Msg> report;
    for (const QString& name : std::as_const(names)) {
        const QString text = QCoreApplication::translate("QObject", "Invalid dependent package: ") +
                             escapeForMessage(name);
        appendMessage(report, text, Msg::Warning);
    }
    // The unescaped names go in, because the schemes are read from them and escaped there.
    appendChildMessage(report, makeUnresolvedAliasesMessage(names, Msg::Warning));
    return report;
}

void PackageErrorProvider::onPackageAdded(const PackageEntry* entry)
{
    if (!entry) {
        // Nothing says which package came: every waiting package is checked.
        std::unordered_map<const Package*, PackageBox> all;
        // A package waiting for two uids ends up in the merged map once; the duplicate stays
        // behind and is dropped by the clear.
        for (auto& [uid, packages] : m_waiting)
            all.merge(packages);
        m_waiting.clear();
        recheckWaiting(std::move(all));
        return;
    }
    const auto found = m_waiting.find(std::uint32_t(entry->getUid()));
    if (found == m_waiting.end())
        return;
    // The entry is moved out and erased before rechecking, because check() may add to m_waiting
    // again while the loop runs.
    std::unordered_map<const Package*, PackageBox> waiting = std::move(found->second);
    m_waiting.erase(found);
    recheckWaiting(std::move(waiting));
}

void PackageErrorProvider::onPackagesRemoved()
{
    const QSharedPointer<PackagesListManager> manager = m_packagesListManager.toStrongRef();
    if (!manager)
        return;
    // m_waiting cannot tell who is affected: a package whose dependencies were all found is not
    // registered there by check(), so the whole list is walked.
    for (const PackageBox& package : manager->getPackages()) {
        if (package && !package->dependencies.empty())
            recheck(package.get());
    }
}

void PackageErrorProvider::recheckWaiting(std::unordered_map<const Package*, PackageBox> waiting)
{
    // The key only identifies the package and is not dereferenced; the box decides whether there
    // is still one to check.
    for (auto& [key, package] : waiting) {
        if (package)
            recheck(package.get());
    }
}

} // namespace Ptv::MVXDataControl::Errors
