/*
 * Keeps a record for each connection of one list and turns the list's change messages into added,
 * removed and changed announcements. Changes are replayed step by step on a mirror held in list
 * order, which is how a position in a message leads to a record; the creation-order array and the
 * id index point at the same records. Announcements go to the watcher, then to the signal's slots,
 * and code that runs on after one checks that the listener still lives. Once the list is announced
 * as deleted there are no records until it is resynchronized.
 */
#include "mvxdatacontrol/graph/ConnectionsListener.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>
#include <utility>

#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Connection.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Connection;

namespace {

// Shared by the listeners and raised at each draw, so that draws within the same second give
// different candidates.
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

// Connections already in the list get their records here without an announcement, with node uid 0
// until setNodeUid is called.
ConnectionsListener::ConnectionsListener(Ptv::MVXData::Content::ConnectionList& list)
    : m_list(&list)
    , m_sequence(mirrorSteps())
{
    for (Ptv::Data::BaseObject* child : list)
        m_mirror.push_back(addRecord(*static_cast<Connection*>(child)));
}

ConnectionsListener::~ConnectionsListener()
{
    // The creation-order array owns the records; the mirror and the id index merely point at them.
    for (const Created& created : m_created)
        delete created.record;
}

void ConnectionsListener::setNodeUid(std::uint32_t uid)
{
    m_nodeUid = uid;
    // Each info carries its own copy of the uid, so existing records are rewritten; later ones
    // take it from m_nodeUid.
    for (const Created& created : m_created)
        created.record->info.nodeUid = uid;
}

std::uint32_t ConnectionsListener::connectionIdAt(std::uint32_t index) const
{
    return index < m_created.size() ? m_created[index].id : 0;
}

const ConnectionDataInfo& ConnectionsListener::connectionInfoAt(std::uint32_t index) const
{
    // The index follows creation, not list position: with A and C listed and B then inserted
    // between them, index 1 is C and index 2 is B.
    return index < m_created.size() ? m_created[index].record->info : emptyConnectionInfo();
}

ConnectionsListener::Record* ConnectionsListener::findRecord(std::uint32_t id) const
{
    Record* const* record = m_byId.find(id);
    return record ? *record : nullptr;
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
    // Inserts replayed since the deletion notice may have made records; kept, they would double
    // those made below. The new records draw new ids.
    for (const Created& created : m_created)
        delete created.record;
    m_created.clear();
    m_byId.clear();
    m_mirror.clear();
    for (Ptv::Data::BaseObject* child : *m_list)
        m_mirror.push_back(addRecord(*static_cast<Connection*>(child)));
}

std::uint32_t ConnectionsListener::drawConnectionId() const
{
    for (;;) {
        // With the clock at 1000 and the counter at 5 the candidate is 1006; if a record here
        // already has it, the next try in that second gives 1007. Uniqueness is checked within
        // this listener only.
        const std::uint32_t candidate = std::uint32_t(std::time(nullptr)) + ++s_connectionIdDraws;
        if (!findRecord(candidate))
            return candidate;
    }
}

ConnectionsListener::Record* ConnectionsListener::addRecord(Connection& connection)
{
    auto* record = new Record;
    record->id = drawConnectionId();
    // The callback holds the record's address, so records are allocated singly and stay put while
    // the arrays that point at them grow.
    record->bridge.connect([this, record](const Ptv::Data::DataMessage& message) { onConnectionMessage(record, message); });
    connection.addListener(record->bridge);
    // Read at once, so that the first change message has a true earlier state to report.
    readConnectionInfo(connection, record->info);
    record->info.nodeUid = m_nodeUid;
    m_created.push_back(Created{record->id, record});
    m_byId[record->id] = record;
    return record;
}

bool ConnectionsListener::announce(Ptv::Data::ModificationContext& context, std::uint32_t id, bool added)
{
    // A receiver may end this listener (its graph's controller closes).
    const Ptv::Core::LifeGuard alive(m_life);
    if (m_watcher) {
        if (added)
            m_watcher->onConnectionAdded(context, id);
        else
            m_watcher->onConnectionRemoved(context, id);
        // The signals are members and must not be touched once the watcher has ended the listener.
        if (!alive)
            return false;
    }
    if (added)
        connectionAdded(context, id);
    else
        connectionRemoved(context, id);
    return bool(alive);
}

void ConnectionsListener::removeRecords(const std::vector<Record*>& records)
{
    // One pass over the creation order for all of them.
    const std::unordered_set<const Record*> leaving(records.begin(), records.end());
    std::erase_if(m_created, [&leaving](const Created& created) { return leaving.count(created.record) != 0; });
    for (Record* record : records) {
        m_byId.erase(record->id);
        delete record;
    }
}

void ConnectionsListener::removeRecord(Record* record)
{
    m_byId.erase(record->id);
    for (auto it = m_created.begin(); it != m_created.end(); ++it) {
        if (it->record == record) {
            m_created.erase(it);
            break;
        }
    }
    delete record;
}

Ptv::Data::ChildChangeSequence::Steps ConnectionsListener::mirrorSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        auto* connection = static_cast<Connection*>(child);
        if (!connection)
            return;
        Record* record = addRecord(*connection);
        // A position past the end is clamped: 5 in a mirror of 3 appends.
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(std::min(at, m_mirror.size())), record);
        // Without a modification context the mirror still follows the list, but nothing is
        // announced.
        if (m_replayContext)
            announce(*m_replayContext, record->id, true);
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_mirror.size())
            return;
        Record* record = m_mirror[at];
        const std::uint32_t id = record->id;
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(at));
        // Gone before it is announced: a receiver may end this listener.
        removeRecord(record);
        if (m_replayContext)
            announce(*m_replayContext, id, false);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_mirror.size() || to >= m_mirror.size())
            return;
        Record* record = m_mirror[from];
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
        // The target counts after the removal: moving 0 to 2 in A B C D gives B C A D. Ids and
        // creation order stay as they were.
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), record);
    };
    return steps;
}

void ConnectionsListener::onDataMessage(const Ptv::Data::DataMessage& message)
{
    if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted)) {
        std::vector<Record*> records;
        records.swap(m_mirror);
        // The ids are copied because the records are deleted before the first announcement; a
        // receiver that looks one up gets an empty info.
        std::vector<std::uint32_t> ids;
        ids.reserve(records.size());
        for (Record* record : records)
            ids.push_back(record->id);
        removeRecords(records);
        m_stale = true;
        if (message.context) {
            for (std::uint32_t id : ids) {
                if (!announce(*message.context, id, false))
                    return;
            }
        }
        return;
    }
    // The context of the change the sequence replays; the changes that wait
    // for it belong to the same modification.
    const Ptv::Core::LifeGuard alive(m_life);
    // The earlier context is put back afterwards, so a message handled during another's replay
    // doesn't leave its own context behind.
    Ptv::Data::ModificationContext* previous = std::exchange(m_replayContext, message.context);
    const auto restore = qScopeGuard([this, &alive, previous] {
        if (alive)
            m_replayContext = previous;
    });
    m_sequence.replay(*m_list, message.changes);
}

void ConnectionsListener::onConnectionMessage(Record* record, const Ptv::Data::DataMessage& message)
{
    auto* connection = dynamic_cast<Connection*>(message.object.get());
    if (!connection)
        return;
    // Taken before the record is overwritten in place. The two states are not compared, so a
    // message that alters none of the fields read is still announced, with equal infos.
    const ConnectionDataInfo before = record->info;
    readConnectionInfo(*connection, record->info);
    // Copies: a receiver may drop this record while handling the change.
    const ConnectionDataInfo after = record->info;
    const std::uint32_t id = record->id;
    if (m_watcher) {
        const Ptv::Core::LifeGuard alive(m_life);
        m_watcher->onConnectionChanged(message, before, after, id);
        if (!alive)
            return;
    }
    connectionChanged(message, before, after, id);
}

} // namespace Ptv::MVXDataControl
