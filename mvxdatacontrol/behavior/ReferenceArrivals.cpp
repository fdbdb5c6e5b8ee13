/*
 * Files subscribers under text keys built from object URLs or object addresses, and calls them
 * back when an object with a matching key arrives. Two tables mirror each other: one goes from key
 * to a bucket of slots, the other from subscriber to its key and slot, so leaving needs no search.
 * Both must change together. Three separate instances, each created at first use, serve the
 * different kinds of object.
 */
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"

#include <algorithm>

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl::Behavior {

ReferenceArrivals::Subscriber::~Subscriber() = default;

ReferenceArrivals& ReferenceArrivals::compGraphs()
{
    static ReferenceArrivals arrivals;
    return arrivals;
}

ReferenceArrivals& ReferenceArrivals::functions()
{
    static ReferenceArrivals arrivals;
    return arrivals;
}

ReferenceArrivals& ReferenceArrivals::mdlGraphs()
{
    static ReferenceArrivals arrivals;
    return arrivals;
}

QString ReferenceArrivals::keyOfUrl(const QString& url)
{
    UrlTools::ParsedUrl parsed;
    if (url.isEmpty() || !UrlTools::parseUrl(url, parsed) || parsed.empty())
        return QString();
    // Package uid first, then each segment's path: uid 7 with the paths "a" and "b" gives "7/a/b".
    // Fragments are left out.
    QString key = QString::number(UrlTools::getDependencyUid(url));
    for (const UrlTools::UrlSegment& segment : parsed) {
        key += QLatin1Char('/');
        key += segment.path;
    }
    return key;
}

QString ReferenceArrivals::keyOfObject(const Ptv::Data::BaseObject* object)
{
    return keyOfUrl(UrlTools::getObjectUrl(object));
}

void ReferenceArrivals::subscribe(Subscriber* subscriber, const QString& key)
{
    unsubscribe(subscriber);
    if (!subscriber || key.isEmpty())
        return;
    Bucket& bucket = m_subscribers[key];
    // The slot is the bucket's size before the push, hence the index the subscriber is about to
    // take.
    m_keys.insert(subscriber, Filing{key, bucket.slots.size()});
    bucket.slots.push_back(subscriber);
    ++bucket.filed;
}

void ReferenceArrivals::unsubscribe(Subscriber* subscriber)
{
    const auto filed = m_keys.find(subscriber);
    if (filed == m_keys.end())
        return;
    const std::size_t position = filed->slot;
    const auto bucket = m_subscribers.find(filed->key);
    m_keys.erase(filed);
    if (bucket == m_subscribers.end())
        return;
    Bucket& held = bucket.value();
    if (position >= held.slots.size() || held.slots[position] != subscriber)
        return;
    held.slots[position] = nullptr;
    // The last one leaving removes the bucket, so arrived() finds no key without subscribers.
    if (--held.filed == 0) {
        m_subscribers.erase(bucket);
        return;
    }
    // Packed once most slots are empty: the cost is shared by the leavings
    // that emptied them.
    if (held.slots.size() > 2 * held.filed + 8) {
        // With 20 slots, packing waits until 5 subscribers remain (20 > 2 * 5 + 8). Filing order
        // is kept, and each moved subscriber's recorded slot must follow it.
        std::size_t kept = 0;
        for (Subscriber* remaining : held.slots) {
            if (!remaining)
                continue;
            m_keys[remaining].slot = kept;
            held.slots[kept++] = remaining;
        }
        held.slots.resize(kept);
    }
}

QString ReferenceArrivals::keyOfDetached(const Ptv::Data::BaseObject* object)
{
    // No object URL begins with a '#'.
    return object ? QStringLiteral("#%1").arg(quintptr(object), 0, 16) : QString();
}

void ReferenceArrivals::arrived(Ptv::Data::BaseObject* object)
{
    if (!object || m_subscribers.isEmpty())
        return;
    // A subscriber may file itself elsewhere or go while it is told, or end
    // these arrivals.
    const Ptv::Core::LifeGuard alive(m_life);
    std::vector<Subscriber*> told;
    // A subscriber has one key at a time, so it is collected at most once.
    for (const QString& key : {keyOfObject(object), keyOfDetached(object)}) {
        const auto bucket = m_subscribers.constFind(key);
        if (bucket == m_subscribers.constEnd())
            continue;
        told.reserve(told.size() + bucket->filed);
        for (Subscriber* subscriber : bucket->slots) {
            if (subscriber)
                told.push_back(subscriber);
        }
    }
    Ptv::Core::FirstFailure failure;
    for (Subscriber* subscriber : told) {
        if (!alive)
            break;
        // Tested after the life check, since the table dies with these arrivals. One that has left
        // is skipped without being dereferenced; one filed under another key meanwhile is still
        // told.
        if (m_keys.contains(subscriber))
            failure.run([&] { subscriber->referenceArrived(object); });
    }
    failure.rethrow();
}

} // namespace Ptv::MVXDataControl::Behavior
