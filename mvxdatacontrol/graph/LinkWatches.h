#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OpenHashIndex.h"

namespace Ptv::MVXDataControl {

class ConnectionController;
class ConnectorController;

/// The links waiting for connector events of one node, filed by what each
/// waits for: the connector it is bound to (its removal), the identifier of
/// the input or the uid of the output it waits to come. An event reaches
/// only the links filed under its connector (and, for an output that is
/// now the node's only one, the links waiting for uid 0, which take any
/// sole output), in the order they started watching; a node with thousands
/// of linked connectors does not call every link at every event.
class LinkWatches
{
public:
    using Kind = NodeController::LinkWatch;

    LinkWatches() = default;
    LinkWatches(const LinkWatches&) = delete;
    LinkWatches& operator=(const LinkWatches&) = delete;

    bool empty() const { return m_registrations.empty(); }

    /// The link waits for events of the kind, filed under what it waits for
    /// now (read from the link: its connector, identifier or output uid).
    void add(ConnectionController* link, Kind kind);
    void remove(ConnectionController* link, Kind kind);

    /// Calls the links filed under the event's key (and, when asked, under
    /// uid 0) with the kind and index. Links that start watching during the
    /// pass wait for the next event; links that stop are skipped.
    void notify(Kind kind, std::uint64_t key, bool withSoleOutputWatchers, std::uint64_t index);

    /// Every link watching, once for each watch.
    std::vector<ConnectionController*> links();

    /// The keys of events and watches: the identifier of an input that
    /// comes, the uid of an output that comes (itself), the connector that
    /// goes.
    static std::uint64_t identifierKey(const std::string& identifier);
    static std::uint64_t connectorKey(const ConnectorController* connector);

private:
    /// The key the link's watch of the kind is filed under.
    static std::uint64_t keyOf(const ConnectionController& link, Kind kind);

    struct Entry
    {
        ConnectionController* link;
        std::uint64_t order;
    };
    using Entries = boost::container::small_vector<Entry, 1>;
    using BucketKey = std::pair<std::uint64_t, int>;
    using WatchKey = std::pair<const ConnectionController*, int>;
    struct Registration
    {
        std::uint64_t key = 0;
        std::uint64_t order = 0;
    };
    struct PairHash
    {
        template <typename First>
        std::uint64_t operator()(const std::pair<First, int>& pair) const
        {
            std::uint64_t first = 0;
            if constexpr (std::is_pointer_v<First>)
                first = std::uint64_t(reinterpret_cast<std::uintptr_t>(pair.first));
            else
                first = std::uint64_t(pair.first);
            return first ^ (std::uint64_t(pair.second) * 0xff51afd7ed558ccdull);
        }
    };

    OpenHashIndex<BucketKey, Entries, PairHash> m_buckets;
    OpenHashIndex<WatchKey, Registration, PairHash> m_registrations;
    std::uint64_t m_nextOrder = 0;
};

} // namespace Ptv::MVXDataControl
