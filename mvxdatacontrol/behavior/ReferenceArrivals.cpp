#include "mvxdatacontrol/behavior/ReferenceArrivals.h"

#include <algorithm>

#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl::Behavior {

ReferenceArrivals::Subscriber::~Subscriber() = default;

QString ReferenceArrivals::keyOfUrl(const QString& url)
{
    UrlTools::ParsedUrl parsed;
    if (url.isEmpty() || !UrlTools::parseUrl(url, parsed) || parsed.empty())
        return QString();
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
    m_subscribers[key].push_back(subscriber);
    m_keys.insert(subscriber, key);
}

void ReferenceArrivals::unsubscribe(Subscriber* subscriber)
{
    const auto filed = m_keys.find(subscriber);
    if (filed == m_keys.end())
        return;
    const auto bucket = m_subscribers.find(filed.value());
    if (bucket != m_subscribers.end()) {
        std::erase(bucket.value(), subscriber);
        if (bucket.value().empty())
            m_subscribers.erase(bucket);
    }
    m_keys.erase(filed);
}

void ReferenceArrivals::arrived(Ptv::Data::BaseObject* object)
{
    if (!object || m_subscribers.isEmpty())
        return;
    const auto bucket = m_subscribers.constFind(keyOfObject(object));
    if (bucket == m_subscribers.constEnd())
        return;
    // A subscriber may file itself elsewhere or go while it is told.
    const std::vector<Subscriber*> told = bucket.value();
    for (Subscriber* subscriber : told) {
        if (m_keys.contains(subscriber))
            subscriber->referenceArrived(object);
    }
}

} // namespace Ptv::MVXDataControl::Behavior
