#pragma once

#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <boost/signals2/connection.hpp>

#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/errors/DataUrlChecker.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
class DataMessage;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageProxy;
class ResourceWatcherMgr;

/// One URL that loaded data refers to: the objects that refer to it (its
/// referencers) and the object it designates (its target). Reports on the
/// referencers when the URL designates nothing ("Referenced resource not
/// found: ") and the worst problem of the target ("The referenced data has
/// some warnings/errors"), and on the target that it is in use ("Referenced
/// by loaded data(s)"). Private to the error manager's referenced-data
/// checks.
class ResourceWatcher final : public DataUrlChecker::Watcher
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    ResourceWatcher(ResourceWatcherMgr& manager, std::shared_ptr<DataUrlChecker> checker, QString url);
    ~ResourceWatcher() override;
    ResourceWatcher(const ResourceWatcher&) = delete;
    ResourceWatcher& operator=(const ResourceWatcher&) = delete;

    void addReferencer(const ObjectBox& object);
    void removeReferencer(const ObjectBox& object);
    bool hasReferencers() const { return !m_referencers.empty(); }

    /// The one place where the target changes.
    void setTarget(ObjectBox target);
    /// Sets the target to what the URL designates now.
    void resolve() override;

    const QString& url() const { return m_url; }
    /// Empty: never resolved; engaged and null: designates nothing.
    const std::optional<ObjectBox>& target() const { return m_target; }

private:
    void onTargetAboutToBeDeleted(const Ptv::Data::DataMessage& message);
    void onTargetIdentifierChanged(const Ptv::Data::DataMessage& message);
    void forwardProxyMessage();
    QSharedPointer<Ptv::Core::Msg> makeProxyMessage();
    void updateReferencedByMessage();
    void updateNotFoundMessage();
    /// "Referenced resource not found: " while the URL designates nothing.
    QSharedPointer<Ptv::Core::Msg> notFoundMessage() const;
    /// The referencers, in the order they came, copied: the reports may
    /// add or remove referencers.
    std::vector<ObjectBox> referencersNow() const;
    bool isResolved() const;
    void releaseTarget();
    QString summaryContribution() const;

    ResourceWatcherMgr& m_manager;
    std::shared_ptr<DataUrlChecker> m_checker;
    QString m_url;
    std::optional<ObjectBox> m_target;
    /// In the order they came (an object announced twice is there twice).
    std::list<ObjectBox> m_referencers;
    /// The places of each object in `m_referencers`: a resource referred to
    /// by many objects takes each arrival and departure at constant cost.
    std::unordered_map<const Ptv::Data::BaseObject*, std::vector<std::list<ObjectBox>::iterator>> m_places;
    std::shared_ptr<ErrorMessageProxy> m_proxy;
    boost::signals2::scoped_connection m_proxyConnection;
    Ptv::Data::ListenerBridge<8, 4> m_deletionBridge;
    Ptv::Data::ListenerBridge<8, 2> m_identifierBridge;
    /// The object the bridges are registered on.
    ObjectBox m_watchedTarget;
    /// The object that carries this watcher's "Referenced by" message.
    ObjectBox m_referencedBy;
};

} // namespace Ptv::MVXDataControl::Errors
