#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include <boost/signals2/trackable.hpp>

#include "data/ChildChangeSequence.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/graph/ConnectionDataInfo.h"
#include "mvxdatacontrol/graph/ConnectionsWatcher.h"
#include "mvxdatacontrol/graph/OpenHashIndex.h"

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Connection;
class ConnectionList;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// Listener of one node's connection list: gives each connection an id and
/// a `ConnectionDataInfo`, and announces connections added, removed and
/// changed when a modification commits. Owned by the list it is registered
/// on (at most one per list).
class ConnectionsListener : public Ptv::Data::ListenerBase, public boost::signals2::trackable
{
public:
    explicit ConnectionsListener(Ptv::MVXData::Content::ConnectionList& list);
    ~ConnectionsListener() override;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 4; }
    /// About to be deleted, inserted, removed and moved: the mirror of the
    /// list must see moves too to stay in step.
    std::int32_t interest() const override { return 156; }
    void notify(const Ptv::Data::DataMessage& message) override { onDataMessage(message); }
    void onDataMessage(const Ptv::Data::DataMessage& message);

    void setNodeUid(std::uint32_t uid);
    std::uint32_t nodeUid() const { return m_nodeUid; }
    std::uint32_t connectionCount() const { return std::uint32_t(m_created.size()); }
    /// Id of the record at the index of the creation order.
    std::uint32_t connectionIdAt(std::uint32_t index) const;
    const ConnectionDataInfo& connectionInfoAt(std::uint32_t index) const;
    /// The info of the record with the id; an empty info for an unknown id.
    const ConnectionDataInfo& connectionInfoById(std::uint32_t id) const;
    bool hasConnection(std::uint32_t id) const { return findRecord(id) != nullptr; }
    /// After the list was announced as deleted (its node left the graph) and
    /// came back (undo), the records are made again from the list, without
    /// announcements.
    void resynchronize();

    /// The receiver called before the signals' slots (null for none); it
    /// must clear itself before it dies.
    void setWatcher(ConnectionsWatcher* watcher) { m_watcher = watcher; }
    ConnectionsWatcher* watcher() const { return m_watcher; }

    Ptv::Core::LazySignal<void(Ptv::Data::ModificationContext&, std::uint32_t)> connectionAdded;
    Ptv::Core::LazySignal<void(Ptv::Data::ModificationContext&, std::uint32_t)> connectionRemoved;
    Ptv::Core::LazySignal<void(const Ptv::Data::DataMessage&, const ConnectionDataInfo&, const ConnectionDataInfo&,
                                 std::uint32_t)>
        connectionChanged;

private:
    struct Record
    {
        Ptv::Data::ListenerBridge<4, 1> bridge;
        ConnectionDataInfo info;
        std::uint32_t id = 0;
    };
    /// A record with its id beside it: a look-up by id reads the compact
    /// array only (a node holds few connections).
    struct Created
    {
        std::uint32_t id = 0;
        Record* record = nullptr;
    };

    Record* findRecord(std::uint32_t id) const;
    std::uint32_t drawConnectionId() const;
    Record* addRecord(Ptv::MVXData::Content::Connection& connection);
    void removeRecord(Record* record);
    /// The same for several at once (a list about to be deleted).
    void removeRecords(const std::vector<Record*>& records);
    /// Tells the watcher, then the signal's slots, of a connection added or
    /// removed; false when a receiver ended this listener.
    bool announce(Ptv::Data::ModificationContext& context, std::uint32_t id, bool added);
    Ptv::Data::ChildChangeSequence::Steps mirrorSteps();
    void onConnectionMessage(Record* record, const Ptv::Data::DataMessage& message);

    Ptv::MVXData::Content::ConnectionList* m_list;
    struct IdHash
    {
        std::uint64_t operator()(std::uint32_t id) const { return id; }
    };

    /// The records in creation order, and by id.
    std::vector<Created> m_created;
    OpenHashIndex<std::uint32_t, Record*, IdHash> m_byId;
    std::vector<Record*> m_mirror;
    std::uint32_t m_nodeUid = 0;
    bool m_stale = false;
    ConnectionsWatcher* m_watcher = nullptr;
    Ptv::Data::ChildChangeSequence m_sequence;
    Ptv::Data::ModificationContext* m_replayContext = nullptr;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
