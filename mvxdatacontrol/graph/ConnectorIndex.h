#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>

#include <QtGlobal>

#include "data/PrefixSums.h"
#include "data/SlotMoves.h"
#include "mvxdatacontrol/graph/ConnectorController.h"
#include "mvxdatacontrol/graph/OpenHashIndex.h"

namespace Ptv::MVXDataControl {

/// The index of one connector list of a node (its inputs or its outputs):
/// the connectors filed by identifier (and by output uid for outputs) and
/// the position of each, so that finding a connector by name, by uid or by
/// itself reads a few entries instead of the list. Its list
/// (`ConnectorList`) keeps it in step through every insertion, removal and
/// move; the connectors it files tell it of their renames.
///
/// Positions are kept as the positions of a data list are: each filed
/// connector names its slot, the slots stand in list order, and a connector
/// that leaves empties its slot (the empty slots are counted in prefix
/// sums: a position is the slot less the empty slots below it). An
/// insertion takes an empty slot between its neighbours, or a new one at
/// the end; a move hands the slots of the range it crosses round, so that
/// replacing or reordering connectors one by one keeps the record. Only an
/// insertion between two neighbouring slots, or removals that leave half of
/// the slots empty, drop the record; it is made again at the next question.
class ConnectorIndex
{
public:
    /// The connectors filed under one key (a key may stand for several
    /// identifiers: the caller compares).
    using Candidates = boost::container::small_vector<ConnectorController*, 1>;

    ConnectorIndex() = default;
    ConnectorIndex(const ConnectorIndex&) = delete;
    ConnectorIndex& operator=(const ConnectorIndex&) = delete;

    /// Files the connector just inserted between the two connectors (null
    /// at an end of the list), under its identifier and the number (null:
    /// none).
    void filed(ConnectorController& connector, const ConnectorController* previous, const ConnectorController* next,
               const std::uint32_t* number);
    /// Unfiles the connector, which is leaving the list.
    void unfiled(ConnectorController& connector, const std::uint32_t* number);
    /// The connector, filed here, was renamed from the identifier.
    void renamed(ConnectorController& connector, const std::string& previous);

    /// The list (a sequence of connectors) moved its element at `from` to
    /// `to`: the slots of the range between go round with it.
    template <typename List>
    void moved(const List& list, qsizetype from, qsizetype to)
    {
        if (!m_positionsKept || from == to)
            return;
        if (m_holeCount == 0 && m_slots.size() == std::size_t(list.size())) {
            // Slots are positions: the range shifts as one block, and the
            // connectors' slots follow when next read.
            if (m_moves.full())
                writeOutMoves();
            Ptv::Data::SlotMoves::turn(m_slots, std::size_t(from), std::size_t(to));
            m_moves.add(std::size_t(from), std::size_t(to));
            return;
        }
        writeOutMoves();
        ConnectorController* movedOne = list.at(to);
        std::uint32_t carried = movedOne->m_slot;
        const qsizetype step = from < to ? 1 : -1;
        // The connector now at k stood at k + step and hands on its slot.
        for (qsizetype k = from; k != to; k += step) {
            ConnectorController* shifted = list.at(k);
            const std::uint32_t next = shifted->m_slot;
            place(*shifted, carried);
            carried = next;
        }
        place(*movedOne, carried);
    }

    const Candidates* named(const std::string& identifier) const { return m_keys.find(nameKey(identifier)); }
    const Candidates* numbered(std::uint32_t number) const { return m_keys.find(numberKey(number)); }

    /// Whether the connector is filed here.
    bool holds(const ConnectorController* connector) const { return connector && connector->m_index == this; }

    /// The position of the connector in the list, or -1 when it is not
    /// filed here; the record is made first when it was dropped.
    template <typename List>
    qsizetype positionOf(const List& list, const ConnectorController* connector)
    {
        if (!connector || connector->m_index != this)
            return -1;
        if (!m_positionsKept) {
            m_slots.clear();
            m_slots.reserve(std::size_t(list.size()));
            for (ConnectorController* member : list) {
                member->m_slot = std::uint32_t(m_slots.size());
                m_slots.push_back(member);
            }
            m_holes = Ptv::Data::PrefixSums<std::int32_t>();
            m_holeCount = 0;
            m_moves.clear();
            m_positionsKept = true;
        }
        const std::size_t slot = slotOf(*connector);
        return qsizetype(slot) - (m_holeCount == 0 ? 0 : qsizetype(m_holes.below(slot)));
    }

    /// Unfiles every connector of the list: the index is empty again.
    template <typename List>
    void clear(const List& list)
    {
        for (ConnectorController* member : list)
            member->m_index = nullptr;
        m_keys.clear();
        forgetPositions();
        m_positionsKept = true;
    }

private:
    struct KeyHash
    {
        std::uint64_t operator()(std::uint64_t key) const { return key; }
    };

    /// Identifiers and numbers are filed in one table, apart by the top bit.
    static std::uint64_t nameKey(const std::string& identifier);
    static std::uint64_t numberKey(std::uint32_t number) { return (std::uint64_t(1) << 63) | number; }

    void file(std::uint64_t key, ConnectorController& connector);
    void unfile(std::uint64_t key, ConnectorController& connector);
    /// The connector's rank among those filed under the key.
    static std::uint32_t& rankOf(std::uint64_t key, ConnectorController& connector);
    void place(ConnectorController& connector, std::uint32_t slot);
    /// Drops the positions record until the next question.
    void forgetPositions();
    /// The connector's slot, carried through the moves not written out.
    std::size_t slotOf(const ConnectorController& connector) const { return m_moves.slotOf(connector.m_slot); }
    /// Writes the slot of each connector the pending moves crossed into it.
    void writeOutMoves();

    OpenHashIndex<std::uint64_t, Candidates, KeyHash> m_keys;
    /// The filed connectors by slot, null at empty slots; the last slot is
    /// never empty.
    std::vector<ConnectorController*> m_slots;
    /// 1 at each empty slot; sized when a slot is first emptied.
    Ptv::Data::PrefixSums<std::int32_t> m_holes;
    std::size_t m_holeCount = 0;
    /// Moves of a record without empty slots whose connectors do not name
    /// their slots yet.
    Ptv::Data::SlotMoves m_moves;
    /// An empty list has a record, kept from the start.
    bool m_positionsKept = true;
};

} // namespace Ptv::MVXDataControl
