#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/signals2/connection.hpp>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {
class DependenciesDictionary;
}

namespace Ptv::MVXDataControl::Errors {

class DataUrlChecker;
class ErrorMgr;
class ResourceWatcher;

/// The referenced-data checks: follows the references the dependencies
/// dictionary announces, one `ResourceWatcher` per URL, and reports their
/// messages. An object can refer to several URLs (and be the target of some
/// as well): what each URL reports on it is kept apart and the object's
/// message under each key is the combination of them, so that no URL wipes
/// another's messages. Private to the error manager.
class ResourceWatcherMgr
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    static const std::string hasReferencersKey;
    static const std::string isReferenceValidKey;

    ResourceWatcherMgr(QPointer<ErrorMgr> errorMgr, QSharedPointer<DependenciesDictionary> dictionary);
    ~ResourceWatcherMgr();
    ResourceWatcherMgr(const ResourceWatcherMgr&) = delete;
    ResourceWatcherMgr& operator=(const ResourceWatcherMgr&) = delete;

    void onDependencyAdded(const QString& url, const ObjectBox& object);
    void onDependencyRemoved(const QString& url, const ObjectBox& object);

    /// Stores what one URL reports on the object under the key (null
    /// withdraws it) and reports the combination of the object's reports
    /// under that key.
    void report(const ObjectBox& object, const std::string& key, const QString& contribution,
                QSharedPointer<Ptv::Core::Msg> message);

    bool isErrorMgrAlive() const { return !m_errorMgr.isNull(); }
    DataUrlChecker& checker() { return *m_checker; }
    const ResourceWatcher* findWatcher(const QString& url) const;
    std::size_t watcherCount() const { return m_watchers.size(); }

private:
    struct ObjectReports
    {
        ObjectBox object;
        std::map<std::string, std::map<QString, QSharedPointer<Ptv::Core::Msg>>> byKey;
    };

    QPointer<ErrorMgr> m_errorMgr;
    QSharedPointer<DependenciesDictionary> m_dictionary;
    boost::signals2::scoped_connection m_addedConnection;
    boost::signals2::scoped_connection m_removedConnection;
    QHash<QString, std::shared_ptr<ResourceWatcher>> m_watchers;
    std::shared_ptr<DataUrlChecker> m_checker;
    std::unordered_map<const Ptv::Data::BaseObject*, ObjectReports> m_reports;
    /// Receiver of the packages list's announcements.
    std::unique_ptr<QObject> m_listConnections;
};

} // namespace Ptv::MVXDataControl::Errors
