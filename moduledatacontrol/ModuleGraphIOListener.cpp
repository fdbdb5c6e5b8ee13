/*
 * Keeps a list of records in step with one IO list of a graph and announces each difference
 * through Qt signals. Attaching fills the records silently and then connects the bridge, so every
 * later change enters through onMessage. That method replays structural changes as the insert,
 * remove and move steps, then handles changes inside single IOs, and ends with one signal for the
 * whole list. Hash indexes by node uid, name and IO object sit beside the linked list and hold its
 * iterators, so each step updates both. Slots may destroy the listener during a signal, hence the
 * LifeGuard checks before members are touched again.
 */
#include "moduledatacontrol/ModuleGraphIOListener.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLIO.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLIO;

namespace {

// Registration runs during static initialisation, so the record type is known to Qt's meta-object
// system by name, as queued connections need. The constructor mentions the constant to keep it
// from counting as unused.
const int graphIOMetaType = qRegisterMetaType<ModuleGraphIOListener::GraphIO>();

/// The IO that holds the object (the object itself when it is one); null
/// when it lies in none below the list.
MDLIO* enclosingIO(Ptv::Data::BaseObject* object, const Ptv::Data::BaseObject* list)
{
    // The walk goes up the parents and stops at the list, so the list itself, or an object with no
    // IO above it, gives null.
    for (Ptv::Data::BaseObject* current = object; current && current != list; current = current->parent()) {
        if (auto* io = dynamic_cast<MDLIO*>(current))
            return io;
    }
    return nullptr;
}

} // namespace

const std::string& ModuleGraphIOListener::GraphIO::currentName() const
{
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    const MDLIO* object = io.get();
    return object ? object->identifier.value() : none;
}

bool ModuleGraphIOListener::GraphIO::isDead() const
{
    const MDLIO* object = io.get();
    // An IO that still exists but hangs outside the live tree counts as dead too, which keeps it
    // out of the lookups.
    return !object || !object->isAttachedToRoot();
}

ModuleGraphIOListener::ModuleGraphIOListener()
    : m_sequence(recordSteps())
{
    Q_UNUSED(graphIOMetaType);
}

ModuleGraphIOListener::~ModuleGraphIOListener() = default;

void ModuleGraphIOListener::attachToInputs(ModuleGraphController* controller)
{
    Zel::MDLData::Content::MDLGraph* graph = controller ? controller->getGraph() : nullptr;
    if (!graph)
        return;
    // Set before the loop because makeRecord looks up node controllers through it; otherwise every
    // record would start without one.
    m_graphController = controller;
    for (Ptv::Data::BaseObject* io : graph->inputs)
        insertRecord(m_records.size(), makeRecord(io));
    init(controller, graph->inputs);
}

void ModuleGraphIOListener::attachToOutputs(ModuleGraphController* controller)
{
    Zel::MDLData::Content::MDLGraph* graph = controller ? controller->getGraph() : nullptr;
    if (!graph)
        return;
    m_graphController = controller;
    for (Ptv::Data::BaseObject* io : graph->outputs)
        insertRecord(m_records.size(), makeRecord(io));
    init(controller, graph->outputs);
}

void ModuleGraphIOListener::init(ModuleGraphController* controller, const Ptv::Data::ContainerListBase& list)
{
    m_graphController = controller;
    // The list is reached through a non-const graph, so casting const away is valid; registering a
    // listener needs the mutable list.
    auto& watched = const_cast<Ptv::Data::ContainerListBase&>(list);
    m_list = Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase>(&watched);
    m_bridge.connect(this, &ModuleGraphIOListener::onMessage);
    watched.addListener(m_bridge);
}

ModuleGraphIOListener::GraphIO ModuleGraphIOListener::makeRecord(Ptv::Data::BaseObject* object) const
{
    GraphIO record;
    auto* io = dynamic_cast<MDLIO*>(object);
    // An entry of another type still yields an empty record, which keeps record positions equal to
    // list positions. Such a record enters none of the indexes.
    if (!io)
        return record;
    // The lookup may find nothing, for instance when the node has no controller yet. The record
    // then waits among the orphans until adoptNodeController is called for that uid.
    if (m_graphController)
        record.nodeController =
            dynamic_cast<ModuleNodeController*>(m_graphController->findNodeController(io->nodeUid.value()));
    record.annotationListController = ModuleAnnotationListController::create(
        ModuleAnnotationListController::AnnotationListBox(&io->annotations));
    record.io = Ptv::Data::DataPointerBox<MDLIO>(io);
    record.name = io->identifier.value();
    return record;
}

ModuleGraphIOListener::GraphIOs::iterator ModuleGraphIOListener::recordAt(std::size_t position)
{
    const std::size_t count = m_records.size();
    // A position at or past the end returns end and leaves the cursor as it was.
    if (position >= count)
        return m_records.end();
    auto it = m_records.begin();
    std::size_t index = 0;
    const auto distance = [position](std::size_t from) { return from > position ? from - position : position - from; };
    // Picks the cheapest start. With 10 records, position 7 is 7 steps from the front and 3 from
    // the end; a cursor at 6 is 1 step away and wins.
    if (count - position < distance(index)) {
        it = m_records.end();
        index = count;
    }
    if (m_cursor != m_records.end() && distance(m_cursorIndex) < distance(index)) {
        it = m_cursor;
        index = m_cursorIndex;
    }
    for (; index < position; ++index)
        ++it;
    for (; index > position; --index)
        --it;
    m_cursor = it;
    m_cursorIndex = position;
    return it;
}

ModuleGraphIOListener::GraphIOs::iterator ModuleGraphIOListener::insertRecord(std::size_t position, GraphIO record)
{
    // Appending skips recordAt, so filling the list from front to back costs constant time per
    // record.
    const auto before = position >= m_records.size() ? m_records.end() : recordAt(position);
    const auto it = m_records.insert(before, std::move(record));
    // The cursor must be reset here: an insertion before the old cursor would leave its stored
    // index one too low.
    m_cursor = it;
    m_cursorIndex = position;
    indexRecord(it);
    indexName(it, it->name);
    if (const MDLIO* io = it->io.get()) {
        m_byIO[io] = it;
        // Keyed by the record's address, which stays the same for the life of a std::list element.
        // The stored IO pointer lets eraseRecord clear m_byIO even when the IO object is gone by
        // then.
        m_ioOf[&*it] = io;
    }
    return it;
}

void ModuleGraphIOListener::eraseRecord(std::size_t position, GraphIOs::iterator record)
{
    // All index entries go before the element is freed, since they hold its address or an iterator
    // to it.
    unindexRecord(record);
    unindexName(record);
    if (const auto io = m_ioOf.find(&*record); io != m_ioOf.end()) {
        m_byIO.erase(io->second);
        m_ioOf.erase(io);
    }
    // A name leaves the list: a suffix search must look from its start.
    m_suffixHints.clear();
    const auto next = m_records.erase(record);
    // The following record takes over the erased position, so it becomes the cursor with the same
    // index. After erasing the last record the cursor returns to its "none" state of end and 0.
    m_cursor = next;
    m_cursorIndex = next == m_records.end() ? 0 : position;
}

void ModuleGraphIOListener::moveRecord(GraphIOs::iterator record, std::size_t from, std::size_t to)
{
    // The target is the final position. In A B C D, moving 1 to 3 places B after D, giving A C D
    // B; moving 3 to 1 places D before B, giving A D B C.
    const auto before = to > from ? std::next(recordAt(to)) : recordAt(to);
    // Splicing relinks the element without copying it, so iterators and addresses in the indexes
    // stay valid and need no update.
    m_records.splice(before, m_records, record);
    m_cursor = record;
    m_cursorIndex = to;
}

void ModuleGraphIOListener::indexRecord(GraphIOs::iterator record)
{
    if (record->nodeController) {
        const std::uint32_t uid = record->nodeController->getNodeUid();
        m_byNodeUid.emplace(uid, record);
        // Remembers the uid used as key, so the entry can be found again even if the node's or the
        // IO's uid reads differently later.
        m_indexKeys[&*record] = {uid, true};
    } else if (const MDLIO* io = record->io.get()) {
        const std::uint32_t uid = io->nodeUid.value();
        m_orphans.emplace(uid, record);
        m_indexKeys[&*record] = {uid, false};
    }
}

void ModuleGraphIOListener::unindexRecord(GraphIOs::iterator record)
{
    const auto key = m_indexKeys.find(&*record);
    if (key == m_indexKeys.end())
        return;
    auto& index = key->second.second ? m_byNodeUid : m_orphans;
    const auto range = index.equal_range(key->second.first);
    // Several records can share a uid, so the entry is matched by iterator and the others under
    // that key stay.
    for (auto entry = range.first; entry != range.second; ++entry) {
        if (entry->second == record) {
            index.erase(entry);
            break;
        }
    }
    m_indexKeys.erase(key);
}

void ModuleGraphIOListener::indexName(GraphIOs::iterator record, const std::string& name)
{
    // Dropping the previous entry first keeps each record under one name at most.
    unindexName(record);
    if (!record->io)
        return;
    m_byName[name].emplace(&*record, record);
    m_nameOf.emplace(&*record, name);
}

void ModuleGraphIOListener::unindexName(GraphIOs::iterator record)
{
    // Uses the name stored at indexing time, not the record's own name, which still holds the old
    // one while a renaming is announced.
    const auto key = m_nameOf.find(&*record);
    if (key == m_nameOf.end())
        return;
    if (const auto named = m_byName.find(key->second); named != m_byName.end()) {
        named->second.erase(&*record);
        if (named->second.empty())
            m_byName.erase(named);
    }
    m_nameOf.erase(key);
}

const ModuleGraphIOListener::GraphIO*
ModuleGraphIOListener::firstInListOrder(const std::vector<const GraphIO*>& records) const
{
    // With at most one candidate the order does not matter, so the scan over all records is paid
    // for just when names or uids are shared.
    if (records.size() <= 1)
        return records.empty() ? nullptr : records.front();
    for (const GraphIO& record : m_records) {
        if (std::find(records.begin(), records.end(), &record) != records.end())
            return &record;
    }
    return nullptr;
}

void ModuleGraphIOListener::moveGraphIO(std::size_t oldPos, std::size_t newPos)
{
    const Ptv::Data::ContainerListBase* list = m_list.get();
    // Positions are checked here, before the signed offset is formed: a
    // position past the list must not wrap onto one inside it.
    if (!list || oldPos >= list->size() || newPos >= list->size() || oldPos == newPos)
        return;
    // The edit captures the pointer box instead of this listener and checks it again when it runs.
    // The records are not touched here; they follow through onMessage.
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase> watched = m_list;
    Ptv::MVXDataControl::GraphEdits::run(
        [watched, oldPos, newPos](Ptv::Data::ModificationContext& context) {
            // The list takes a signed offset: moving from 4 to 1 passes -3.
            if (Ptv::Data::ContainerListBase* target = watched.get())
                target->move(context, oldPos, std::int32_t(std::int64_t(newPos) - std::int64_t(oldPos)));
            return true;
        },
        QString());
}

const ModuleGraphIOListener::GraphIO* ModuleGraphIOListener::findGraphIOByName(const std::string& name) const
{
    const auto named = m_byName.find(name);
    if (named == m_byName.end())
        return nullptr;
    std::vector<const GraphIO*> candidates;
    for (const auto& entry : named->second) {
        const GraphIO& record = *entry.second;
        // The index can lag behind the data between a change and its message, so the candidate
        // must be attached and carry the name right now.
        if (!record.isDead() && record.currentName() == name)
            candidates.push_back(&record);
    }
    return firstInListOrder(candidates);
}

const ModuleGraphIOListener::GraphIO* ModuleGraphIOListener::findGraphIOByNodeUid(std::uint32_t uid) const
{
    const auto range = m_byNodeUid.equal_range(uid);
    std::vector<const GraphIO*> candidates;
    for (auto entry = range.first; entry != range.second; ++entry) {
        const GraphIO& record = *entry->second;
        if (!record.isDead() && record.nodeController && record.nodeController->getNodeUid() == uid)
            candidates.push_back(&record);
    }
    // Several IOs of one node: the first in list order.
    return firstInListOrder(candidates);
}

void ModuleGraphIOListener::forgetNodeController(const ModuleNodeController* controller)
{
    if (!controller)
        return;
    // Matches are collected first, because re-indexing erases from the multimap that is being
    // iterated. The controller must still be able to report its node uid.
    std::vector<GraphIOs::iterator> records;
    const auto range = m_byNodeUid.equal_range(controller->getNodeUid());
    for (auto entry = range.first; entry != range.second; ++entry) {
        if (entry->second->nodeController == controller)
            records.push_back(entry->second);
    }
    for (const GraphIOs::iterator& record : records) {
        unindexRecord(record);
        record->nodeController = nullptr;
        // With the controller cleared, this files the record under the orphans, where a later
        // controller of the same node can pick it up.
        indexRecord(record);
    }
}

void ModuleGraphIOListener::adoptNodeController(ModuleNodeController* controller)
{
    if (!controller)
        return;
    const std::uint32_t uid = controller->getNodeUid();
    std::vector<GraphIOs::iterator> records;
    const auto range = m_orphans.equal_range(uid);
    for (auto entry = range.first; entry != range.second; ++entry) {
        const MDLIO* io = entry->second->io.get();
        // The IO may point to another node than when it was indexed; such a record is left alone.
        if (io && io->nodeUid.value() == uid)
            records.push_back(entry->second);
    }
    for (const GraphIOs::iterator& record : records) {
        unindexRecord(record);
        record->nodeController = controller;
        indexRecord(record);
    }
}

Ptv::Data::ChildChangeSequence::Steps ModuleGraphIOListener::recordSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    // The second argument is ignored; the child and its target position are all a record needs.
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        const auto it = insertRecord(at, makeRecord(child));
        // The record stays while the replay runs: a slot's edit of the
        // list waits for it.
        const Ptv::Core::LifeGuard alive(this);
        Q_EMIT graphIOAddedTopPriority(*it, at);
        // A slot of the first signal may have destroyed the listener, and the record with it, so
        // the second signal depends on the guard.
        if (alive)
            Q_EMIT graphIOAdded(*it, at);
    };
    steps.remove = [this](std::size_t at) {
        const auto it = recordAt(at);
        if (it == m_records.end())
            return;
        // The record leaves the uid index and loses its controller before the announcement, so
        // slots receive a null nodeController and cannot find the record by uid. The second
        // unindexing in eraseRecord then finds no key and does nothing.
        unindexRecord(it);
        it->nodeController = nullptr;
        const Ptv::Core::LifeGuard alive(this);
        // The record goes after the announcement, also when a slot of it
        // throws.
        const auto drop = qScopeGuard([this, &alive, at, it] {
            if (alive)
                eraseRecord(at, it);
        });
        Q_EMIT graphIORemoved(*it, at);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        const auto it = recordAt(from);
        if (it == m_records.end() || from == to)
            return;
        moveRecord(it, from, to);
        Q_EMIT graphIOMoved(*it, from, to);
    };
    return steps;
}

void ModuleGraphIOListener::onMessage(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::ContainerListBase* list = m_list.get();
    // Starts as Replayed so that a message with changes inside IOs, but none to the list's order
    // or content, still ends in graphIOListChanged.
    auto outcome = Ptv::Data::ChildChangeSequence::Replayed;
    if (list && message.object.get() == list && !message.changes.isEmpty()) {
        const Ptv::Core::LifeGuard alive(this);
        // A counter rather than a flag, because a slot's edit can bring another message in while
        // this replay runs; the inner exit must not end the outer one's replaying state.
        ++m_replaying;
        const auto leave = qScopeGuard([this, &alive] {
            if (alive)
                --m_replaying;
        });
        outcome = m_sequence.replay(*list, message.changes);
        if (outcome == Ptv::Data::ChildChangeSequence::Ended)
            return;
    }
    if (list) {
        for (const Ptv::Data::ModificationItem* item : message.items) {
            // Changes to the list itself were handled by the replay. A false result means the
            // listener is gone, so the method leaves without reading another member.
            if (item && item->object != list && !onChangeInside(item->object))
                return;
        }
    }
    // A change that waits for the running replay is announced with it.
    if (outcome == Ptv::Data::ChildChangeSequence::Replayed)
        Q_EMIT graphIOListChanged();
}

bool ModuleGraphIOListener::onChangeInside(Ptv::Data::BaseObject* source)
{
    MDLIO* io = enclosingIO(source, m_list.get());
    auto found = io ? m_byIO.find(io) : m_byIO.end();
    // Also reached for an IO without a record, for example one just removed by the replay; there
    // is nothing to announce then.
    if (found == m_byIO.end())
        return true;
    GraphIOs::iterator record = found->second;
    // The change is recognised by address: the source must be this IO's own identifier attribute.
    const bool identifierChanged = source == static_cast<Ptv::Data::BaseObject*>(&io->identifier);
    if (identifierChanged && record->name != io->identifier.value()) {
        // The index follows every IO's name, announced or not, and at once:
        // a listener of the renaming finds the IO under its new name.
        indexName(record, io->identifier.value());
        m_suffixHints.clear();
    }
    // Announced for the IOs of nodes that have a controller; the record
    // holds the old name while the renaming is announced.
    const bool announced =
        !record->isDead() && record->nodeController && record->nodeController->getNodeUid() == io->nodeUid.value();
    if (announced && identifierChanged) {
        const Ptv::Core::LifeGuard alive(this);
        // When "a" becomes "b", slots see name "a" and currentName() "b", and findGraphIOByName
        // already answers to "b".
        Q_EMIT graphIORenamed(*record, record->name);
        if (!alive)
            return false;
        // A slot may have taken the IO out of the list meanwhile.
        found = m_byIO.find(io);
        if (found == m_byIO.end())
            return true;
        record = found->second;
    }
    // Runs for unannounced IOs as well, so the next renaming reports the right old name.
    if (identifierChanged)
        record->name = io->identifier.value();
    if (!announced)
        return true;
    const Ptv::Core::LifeGuard alive(this);
    // A renaming therefore sends graphIORenamed first and graphIOChanged after it, the latter with
    // the new name in the record.
    Q_EMIT graphIOChanged(*record);
    return bool(alive);
}

} // namespace Zel::ModuleDataControl
