#include "mvxdatacontrol/graph/ConnectionsListener.h"

#include <ctime>

#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Connection.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Connection;

namespace {

std::uint32_t s_connectionIdDraws = 0;

const ConnectionDataInfo& emptyConnectionInfo()
{
    static const ConnectionDataInfo empty;
    return empty;
}

void readConnectionInfo(const Connection& connection, ConnectionDataInfo& info)
{
    info.identifier = connection.identifier.value();
    info.connRef = connection.connRef.value();
    info.connRefOutput = connection.connRefOutput.value();
}

} // namespace

ConnectionsListener::ConnectionsListener(Ptv::MVXData::Content::ConnectionList& list)
    : m_list(&list)
{
    for (Ptv::Data::BaseObject* child : list)
        m_mirror.push_back(addRecord(nullptr, *static_cast<Connection*>(child)));
}

ConnectionsListener::~ConnectionsListener()
{
    for (const Created& created : m_created)
        delete created.record;
}

void ConnectionsListener::setNodeUid(std::uint32_t uid)
{
    m_nodeUid = uid;
    for (const Created& created : m_created)
        created.record->info.nodeUid = uid;
}

std::uint32_t ConnectionsListener::connectionIdAt(std::uint32_t index) const
{
    return index < m_created.size() ? m_created[index].id : 0;
}

const ConnectionDataInfo& ConnectionsListener::connectionInfoAt(std::uint32_t index) const
{
    return index < m_created.size() ? m_created[index].record->info : emptyConnectionInfo();
}

ConnectionsListener::Record* ConnectionsListener::findRecord(std::uint32_t id) const
{
    for (const Created& created : m_created) {
        if (created.id == id)
            return created.record;
    }
    return nullptr;
}

const ConnectionDataInfo& ConnectionsListener::connectionInfoById(std::uint32_t id) const
{
    const Record* record = findRecord(id);
    return record ? record->info : emptyConnectionInfo();
}

void ConnectionsListener::resynchronize()
{
    if (!m_stale)
        return;
    m_stale = false;
    for (const Created& created : m_created)
        delete created.record;
    m_created.clear();
    m_mirror.clear();
    for (Ptv::Data::BaseObject* child : *m_list)
        m_mirror.push_back(addRecord(nullptr, *static_cast<Connection*>(child)));
}

std::uint32_t ConnectionsListener::drawConnectionId() const
{
    for (;;) {
        const std::uint32_t candidate = std::uint32_t(std::time(nullptr)) + ++s_connectionIdDraws;
        if (!findRecord(candidate))
            return candidate;
    }
}

ConnectionsListener::Record* ConnectionsListener::addRecord(Ptv::Data::ModificationContext* context,
                                                            Connection& connection)
{
    auto* record = new Record;
    record->id = drawConnectionId();
    record->bridge.connect([this, record](const Ptv::Data::DataMessage& message) { onConnectionMessage(record, message); });
    connection.addListener(record->bridge);
    readConnectionInfo(connection, record->info);
    record->info.nodeUid = m_nodeUid;
    m_created.push_back(Created{record->id, record});
    if (context) {
        if (m_watcher)
            m_watcher->onConnectionAdded(*context, record->id);
        connectionAdded(*context, record->id);
    }
    return record;
}

void ConnectionsListener::removeRecord(Ptv::Data::ModificationContext* context, Record* record)
{
    if (context) {
        if (m_watcher)
            m_watcher->onConnectionRemoved(*context, record->id);
        connectionRemoved(*context, record->id);
    }
    for (auto it = m_created.begin(); it != m_created.end(); ++it) {
        if (it->record == record) {
            m_created.erase(it);
            break;
        }
    }
    delete record;
}

void ConnectionsListener::onDataMessage(const Ptv::Data::DataMessage& message)
{
    if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted)) {
        std::vector<Record*> records;
        records.swap(m_mirror);
        for (Record* record : records)
            removeRecord(message.context, record);
        m_stale = true;
        return;
    }
    // The steps capture one pointer each, which their functions hold
    // without an allocation of their own.
    struct Replaying
    {
        ConnectionsListener* listener;
        Ptv::Data::ModificationContext* context;
        Ptv::Data::ChildChangeReplay::ChildCursor connections;
    } replaying{this, message.context, Ptv::Data::ChildChangeReplay::ChildCursor(*m_list)};
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [state = &replaying](std::size_t at, std::size_t content) {
        auto* connection = static_cast<Connection*>(state->connections.at(content));
        if (!connection)
            return;
        ConnectionsListener& self = *state->listener;
        Record* record = self.addRecord(state->context, *connection);
        self.m_mirror.insert(self.m_mirror.begin() + std::ptrdiff_t(std::min(at, self.m_mirror.size())), record);
    };
    steps.remove = [state = &replaying](std::size_t at) {
        ConnectionsListener& self = *state->listener;
        if (at >= self.m_mirror.size())
            return;
        Record* record = self.m_mirror[at];
        self.m_mirror.erase(self.m_mirror.begin() + std::ptrdiff_t(at));
        self.removeRecord(state->context, record);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_mirror.size() || to >= m_mirror.size())
            return;
        Record* record = m_mirror[from];
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), record);
    };
    Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
}

void ConnectionsListener::onConnectionMessage(Record* record, const Ptv::Data::DataMessage& message)
{
    auto* connection = dynamic_cast<Connection*>(message.object.get());
    if (!connection)
        return;
    const ConnectionDataInfo before = record->info;
    readConnectionInfo(*connection, record->info);
    // Copies: a receiver may drop this record while handling the change.
    const ConnectionDataInfo after = record->info;
    const std::uint32_t id = record->id;
    if (m_watcher)
        m_watcher->onConnectionChanged(message, before, after, id);
    connectionChanged(message, before, after, id);
}

} // namespace Ptv::MVXDataControl
