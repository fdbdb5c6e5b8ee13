/*
 * Turns the references announced by the dictionary into watchers and merges what they report into
 * one message per object and key. An announcement reaches the URL's watcher, which calls back into
 * report(); that method updates m_reports and passes the combined result to
 * reportProviderMessages(). Watchers share one checker, whose delays are reset when a package is
 * added. Watchers keep a plain reference to the manager, so it must outlive them.
 */
#include "mvxdatacontrol/errors/ResourceWatcherMgr.h"

#include <vector>

#include "core/ComponentsTable.h"
#include "core/Msg.h"
#include "data/BaseObject.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/DataUrlChecker.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/errors/ResourceWatcher.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;

// Summaries for referencers and "Referenced by" notices for targets share this key; the
// contribution prefix tells them apart.
const std::string ResourceWatcherMgr::hasReferencersKey("ResourceWatcherHasReferencers");
const std::string ResourceWatcherMgr::isReferenceValidKey("ResourceWatcherIsReferenceValid");

ResourceWatcherMgr::ResourceWatcherMgr(QPointer<ErrorMgr> errorMgr, QSharedPointer<DependenciesDictionary> dictionary)
    : m_errorMgr(std::move(errorMgr))
    , m_dictionary(std::move(dictionary))
    , m_checker(std::make_shared<DataUrlChecker>())
{
    if (m_dictionary) {
        m_addedConnection = m_dictionary->dependencyAdded.connect(
            [this](const QString& url, const ObjectBox& object) { onDependencyAdded(url, object); });
        m_removedConnection = m_dictionary->dependencyRemoved.connect(
            [this](const QString& url, const ObjectBox& object) { onDependencyRemoved(url, object); });
    }
    // A package that comes may be what an unresolved URL designates.
    if (const QSharedPointer<PackagesListManager> packages =
            Ptv::Core::ComponentsTable::getComponent<PackagesListManager>()) {
        // This object is the context of the connection, so destroying it cuts the link to a lambda
        // that captures this.
        m_listConnections = std::make_unique<QObject>();
        QObject::connect(packages.data(), &PackagesListManager::packageAdded, m_listConnections.get(),
                         [this](const PackageEntry*) { m_checker->resetDelays(); });
    }
}

ResourceWatcherMgr::~ResourceWatcherMgr()
{
    // Goes before the checker is reset, because the packageAdded handler dereferences m_checker.
    m_listConnections.reset();
    m_watchers.clear();
    m_removedConnection.disconnect();
    m_addedConnection.disconnect();
    m_checker.reset();
    m_dictionary.reset();
}

void ResourceWatcherMgr::onDependencyAdded(const QString& url, const ObjectBox& object)
{
    // A new URL gets an empty slot, filled next. The reference into the hash is not used once
    // reports start, as an insertion could invalidate it.
    std::shared_ptr<ResourceWatcher>& watcher = m_watchers[url];
    if (!watcher)
        watcher = std::make_shared<ResourceWatcher>(*this, m_checker, url);
    // Held while it works: the reports may reach code that removes it.
    const std::shared_ptr<ResourceWatcher> held = watcher;
    held->addReferencer(object);
}

void ResourceWatcherMgr::onDependencyRemoved(const QString& url, const ObjectBox& object)
{
    const auto found = m_watchers.find(url);
    if (found == m_watchers.end())
        return;
    // The copy keeps the watcher alive through the reports that removeReferencer() sends.
    const std::shared_ptr<ResourceWatcher> watcher = found.value();
    watcher->removeReferencer(object);
    // Removed by URL, not through the iterator, which a change to the hash during those reports
    // would invalidate.
    if (!watcher->hasReferencers())
        m_watchers.remove(url);
}

const ResourceWatcher* ResourceWatcherMgr::findWatcher(const QString& url) const
{
    const auto found = m_watchers.constFind(url);
    return found == m_watchers.cend() ? nullptr : found.value().get();
}

void ResourceWatcherMgr::report(const ObjectBox& object, const std::string& key, const QString& contribution,
                                QSharedPointer<Msg> message)
{
    Ptv::Data::BaseObject* target = object.get();
    if (!target)
        return;
    auto found = m_reports.find(target);
    // A record of a dead object whose place a new one took is dropped.
    if (found != m_reports.end() && found->second.object.get() != target) {
        m_reports.erase(found);
        found = m_reports.end();
    }
    if (found == m_reports.end()) {
        // Nothing is stored for a withdrawal without a record, but the null message is still
        // passed on.
        if (!message) {
            reportProviderMessages(object, {}, key);
            return;
        }
        found = m_reports.emplace(target, ObjectReports{object, {}}).first;
    }
    std::map<QString, QSharedPointer<Msg>>& contributions = found->second.byKey[key];
    if (message)
        contributions[contribution] = message;
    else
        contributions.erase(contribution);

    // One message stands as it is; several go under an empty root, each
    // distinct message once.
    std::vector<QSharedPointer<Msg>> messages;
    // Contributions come in map order, not in order of arrival. If URLs a and b both report "The
    // referenced data has some warnings", one message is shown; withdrawing a leaves that of b.
    for (const auto& entry : contributions) {
        const QSharedPointer<Msg>& contributed = entry.second;
        const bool repeated = std::any_of(messages.begin(), messages.end(), [&](const QSharedPointer<Msg>& kept) {
            return kept->children().isEmpty() && contributed->children().isEmpty() &&
                   kept->text() == contributed->text() && kept->type() == contributed->type();
        });
        if (!repeated)
            messages.push_back(contributed);
    }
    QSharedPointer<Msg> combined;
    if (messages.size() == 1) {
        combined = messages.front();
    } else if (!messages.empty()) {
        combined = QSharedPointer<Msg>::create();
        for (const QSharedPointer<Msg>& kept : messages)
            combined->addChild(kept);
    }
    // Only after the merge: contributions refers into byKey and dangles once its entry is erased.
    if (contributions.empty())
        found->second.byKey.erase(key);
    if (found->second.byKey.empty())
        m_reports.erase(found);
    // Sent last, when m_reports is up to date and neither iterator nor reference into it is
    // needed, so a nested report() can change it.
    reportProviderMessages(object, combined, key);
}

} // namespace Ptv::MVXDataControl::Errors
