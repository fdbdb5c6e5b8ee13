/*
 * Files links in buckets under the key of the event they wait for, and calls a bucket when that
 * event comes. A second table keeps, for each watch, the key it was filed under, so that it can be
 * withdrawn even after the link's connector, identifier or uid has changed. The rising order
 * number sorts the calls and tells a watch from a later one of the same link.
 */
#include "mvxdatacontrol/graph/LinkWatches.h"

#include <algorithm>
#include <functional>
#include <string>

#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

std::uint64_t LinkWatches::identifierKey(const std::string& identifier)
{
    return std::uint64_t(std::hash<std::string>()(identifier));
}

std::uint64_t LinkWatches::connectorKey(const ConnectorController* connector)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(connector));
}

std::uint64_t LinkWatches::keyOf(const ConnectionController& link, Kind kind)
{
    switch (kind) {
    case Kind::InputInserted:
        return identifierKey(link.getIdentifier());
    case Kind::InputAboutToBeRemoved:
        return connectorKey(link.getInputConnector());
    case Kind::OutputInserted:
        return link.getSourceOutputUid();
    case Kind::OutputAboutToBeRemoved:
        return connectorKey(link.getOutputConnector());
    }
    return 0;
}

// Removing first keeps one watch per link and kind: a repeated add files the link under its
// present key, behind those already waiting.
void LinkWatches::add(ConnectionController* link, Kind kind)
{
    remove(link, kind);
    const std::uint64_t key = keyOf(*link, kind);
    const std::uint64_t order = m_nextOrder++;
    m_buckets[{key, int(kind)}].push_back({link, order});
    m_registrations[{link, int(kind)}] = {key, order};
}

void LinkWatches::remove(ConnectionController* link, Kind kind)
{
    const Registration* registration = m_registrations.find({link, int(kind)});
    if (!registration)
        return;
    // Copied out first, as the registration must not be read once it is erased.
    const BucketKey bucketKey{registration->key, int(kind)};
    m_registrations.erase({link, int(kind)});
    Entries* entries = m_buckets.find(bucketKey);
    if (!entries)
        return;
    const auto found =
        std::find_if(entries->begin(), entries->end(), [link](const Entry& entry) { return entry.link == link; });
    if (found != entries->end())
        entries->erase(found);
    if (entries->empty())
        m_buckets.erase(bucketKey);
}

void LinkWatches::notify(Kind kind, std::uint64_t key, bool withSoleOutputWatchers, std::uint64_t index)
{
    // The links to call, taken before any is called, in watching order.
    Entries called;
    if (const Entries* entries = m_buckets.find({key, int(kind)}))
        called = *entries;
    // Key 0 names the sole-output bucket itself, so merging it in again would call its links
    // twice.
    if (withSoleOutputWatchers && key != 0) {
        if (const Entries* anyUid = m_buckets.find({0, int(kind)})) {
            const std::size_t own = called.size();
            called.insert(called.end(), anyUid->begin(), anyUid->end());
            // Both halves already rise by order, since add appends, so a merge is enough: orders 2
            // and 7 with 5 give 2, 5, 7.
            std::inplace_merge(called.begin(), called.begin() + std::ptrdiff_t(own), called.end(),
                               [](const Entry& a, const Entry& b) { return a.order < b.order; });
        }
    }
    for (const Entry& entry : called) {
        // Still the watch the pass started with.
        const Registration* registration = m_registrations.find({entry.link, int(kind)});
        // A link called earlier may have withdrawn this watch or renewed it under a new order. The
        // table is asked before the link is touched, as the pointer in the copy may be stale.
        if (registration && registration->order == entry.order)
            entry.link->onWatchedConnector(kind, index);
    }
}

std::vector<ConnectionController*> LinkWatches::links()
{
    std::vector<ConnectionController*> result;
    result.reserve(m_registrations.size());
    m_registrations.forEach([&result](const WatchKey& key, const Registration&) {
        result.push_back(const_cast<ConnectionController*>(key.first));
    });
    return result;
}

} // namespace Ptv::MVXDataControl
