/*
 * Follows one URL from both ends: it looks up the object the URL designates and keeps the messages
 * on that object and on its referencers up to date. A watcher starts out on the shared checker,
 * whose pass leads to resolve() and from there to setTarget(). Once an attached target is found,
 * listeners and an error message proxy on it take over; losing it puts the watcher back on the
 * checker. Messages leave through the manager's report(), where a null one withdraws the earlier
 * one of the same contribution.
 */
#include "mvxdatacontrol/errors/ResourceWatcher.h"

#include <algorithm>

#include <QCoreApplication>

#include "core/Msg.h"
#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/errors/DataUrlChecker.h"
#include "mvxdatacontrol/errors/ErrorMessageProxy.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/errors/ResourceWatcherMgr.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::ContentObjectBase;

ResourceWatcher::ResourceWatcher(ResourceWatcherMgr& manager, std::shared_ptr<DataUrlChecker> checker, QString url)
    : m_manager(manager)
    , m_checker(std::move(checker))
    , m_url(std::move(url))
{
    // The bridges are only wired to their handlers here; setTarget() registers them on an object
    // later.
    m_deletionBridge.connect(this, &ResourceWatcher::onTargetAboutToBeDeleted);
    m_identifierBridge.connect(this, &ResourceWatcher::onTargetIdentifierChanged);
    // Resolved on the checker's next pass, not now: a burst of references
    // (a package being loaded) costs one lookup per URL.
    m_checker->addWatcher(this);
}

ResourceWatcher::~ResourceWatcher()
{
    m_checker->removeWatcher(this);
    m_proxyConnection.disconnect();
    releaseTarget();
}

bool ResourceWatcher::isResolved() const
{
    // A target that has left the tree counts as unresolved, although m_target may still hold it.
    return m_target && m_target->get() && m_target->get()->isAttachedToRoot();
}

QString ResourceWatcher::summaryContribution() const
{
    // The prefix keeps this apart from the "target " contribution under the same key: an object
    // can refer to a URL and be designated by it.
    return QStringLiteral("summary ") + m_url;
}

void ResourceWatcher::addReferencer(const ObjectBox& object)
{
    // List iterators survive other insertions and erasures, so the stored places stay usable.
    // Announcing A, B, A leaves three entries and two places for A.
    const auto place = m_referencers.insert(m_referencers.end(), object);
    m_places[object.get()].push_back(place);
    if (m_manager.isErrorMgrAlive())
        m_manager.report(object, ResourceWatcherMgr::hasReferencersKey, summaryContribution(), makeProxyMessage());
    if (m_referencers.size() == 1)
        updateReferencedByMessage();
    // The others were told already.
    m_manager.report(object, ResourceWatcherMgr::isReferenceValidKey, m_url, notFoundMessage());
}

void ResourceWatcher::removeReferencer(const ObjectBox& object)
{
    const auto found = m_places.find(object.get());
    if (found == m_places.end())
        return;
    // The latest announcement goes.
    m_referencers.erase(found->second.back());
    // Popped after the list erasure, which reads the place from here. With A, B, A the first
    // removal of A leaves A, B and its messages; the second withdraws them.
    found->second.pop_back();
    // An object announced twice still refers to the URL through its other
    // announcement: its messages stay.
    if (found->second.empty()) {
        m_places.erase(found);
        m_manager.report(object, ResourceWatcherMgr::isReferenceValidKey, m_url, {});
        m_manager.report(object, ResourceWatcherMgr::hasReferencersKey, summaryContribution(), {});
    }
    if (m_referencers.empty())
        updateReferencedByMessage();
}

std::vector<ResourceWatcher::ObjectBox> ResourceWatcher::referencersNow() const
{
    return std::vector<ObjectBox>(m_referencers.begin(), m_referencers.end());
}

void ResourceWatcher::releaseTarget()
{
    // Not m_target: that one may hold a detached object on which no listener was registered.
    if (Ptv::Data::BaseObject* old = m_watchedTarget.get()) {
        // Also from a target that left the tree: brought back, it must not
        // call a watcher that follows something else.
        old->removeListener(&m_deletionBridge);
        if (auto* item = dynamic_cast<ContentObjectBase*>(old))
            item->identifier.removeListener(&m_identifierBridge);
    }
    m_watchedTarget = nullptr;
}

void ResourceWatcher::setTarget(ObjectBox target)
{
    // An empty m_target differs from a null one, so a first lookup that finds nothing still goes
    // on and gets reported.
    if (m_target && m_target->get() == target.get())
        return;
    releaseTarget();
    m_proxyConnection.disconnect();
    m_proxy.reset();
    m_target = target;
    Ptv::Data::BaseObject* object = target.get();
    if (object && object->isAttachedToRoot()) {
        object->addListener(m_deletionBridge);
        if (auto* item = dynamic_cast<ContentObjectBase*>(object))
            item->identifier.addListener(m_identifierBridge);
        m_watchedTarget = target;
        m_checker->removeWatcher(this);
        m_proxy = std::make_shared<ErrorMessageProxy>(target);
        m_proxyConnection = m_proxy->messageChanged.connect([this](const ObjectBox&) { forwardProxyMessage(); });
        forwardProxyMessage();
    } else {
        m_checker->addWatcher(this);
    }
    updateReferencedByMessage();
    updateNotFoundMessage();
}

void ResourceWatcher::resolve()
{
    setTarget(ObjectBox(getObjectFromUrl(m_url)));
}

void ResourceWatcher::onTargetAboutToBeDeleted(const Ptv::Data::DataMessage&)
{
    // Null is set without a lookup; setTarget() hands the URL back to the checker for a later one.
    setTarget(ObjectBox());
}

void ResourceWatcher::onTargetIdentifierChanged(const Ptv::Data::DataMessage&)
{
    // The URL may now designate another object or none; if it is still the same one, setTarget()
    // returns at once.
    resolve();
}

void ResourceWatcher::updateReferencedByMessage()
{
    // The object that carried the message before (an earlier target, or the
    // target once nothing refers to the URL any more) loses it.
    Ptv::Data::BaseObject* carrier = isResolved() && !m_referencers.empty() ? m_target->get() : nullptr;
    // Withdrawn before m_referencedBy is overwritten, since that is the watcher's record of who
    // carries the message.
    if (m_referencedBy && m_referencedBy.get() != carrier)
        m_manager.report(m_referencedBy, ResourceWatcherMgr::hasReferencersKey, QStringLiteral("target ") + m_url, {});
    m_referencedBy = carrier;
    if (!carrier)
        return;
    m_manager.report(ObjectBox(carrier), ResourceWatcherMgr::hasReferencersKey, QStringLiteral("target ") + m_url,
                     QSharedPointer<Msg>::create(QCoreApplication::translate("QObject", "Referenced by loaded data(s)"),
                                                 Msg::Notice));
}

QSharedPointer<Msg> ResourceWatcher::notFoundMessage() const
{
    // Before the first lookup nothing is known about the URL, so there is no warning yet.
    if (!m_target || isResolved())
        return {};
    // A copy, because the query is stripped in place and m_url must stay the key for lookups and
    // reports.
    QString url = m_url;
    UrlTools::removeDependencyQuery(url);
    return QSharedPointer<Msg>::create(
        QCoreApplication::translate("QObject", "Referenced resource not found: ") + escapeForMessage(url),
        Msg::Warning);
}

void ResourceWatcher::updateNotFoundMessage()
{
    const QSharedPointer<Msg> message = notFoundMessage();
    for (const ObjectBox& referencer : referencersNow())
        m_manager.report(referencer, ResourceWatcherMgr::isReferenceValidKey, m_url, message);
}

void ResourceWatcher::forwardProxyMessage()
{
    if (!m_manager.isErrorMgrAlive())
        return;
    for (const ObjectBox& referencer : referencersNow())
        m_manager.report(referencer, ResourceWatcherMgr::hasReferencersKey, summaryContribution(), makeProxyMessage());
}

QSharedPointer<Msg> ResourceWatcher::makeProxyMessage()
{
    if (!m_proxy)
        return {};
    std::optional<ErrorData> data = m_proxy->getErrorData();
    if (!data)
        return {};
    const int type = data->getMaxMsgType();
    // The null result withdraws an earlier summary once the target's worst message is below a
    // warning.
    if (type < Msg::Warning)
        return {};
    const QString text = type == Msg::Warning
                             ? QCoreApplication::translate("QObject", "The referenced data has some warnings")
                             : QCoreApplication::translate("QObject", "The referenced data has some errors");
    return QSharedPointer<Msg>::create(text, type);
}

} // namespace Ptv::MVXDataControl::Errors
