#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include <QList>
#include <QtGlobal>

#include "mvxdatacontrol/graph/ConnectorIndex.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

/// The ordered connectors of one side of a node (its inputs or its
/// outputs), found by identifier, by output uid and by themselves as a walk
/// over the list would find them: the first in list order. Short lists are
/// walked; from `kIndexedFrom` connectors on, the first question makes a
/// `ConnectorIndex`, which the list then keeps in step.
template <typename Connector>
class ConnectorList
{
public:
    /// Lists shorter than this are walked until they grow to it.
    static constexpr qsizetype kIndexedFrom = 16;

    ConnectorList() = default;
    ConnectorList(const ConnectorList&) = delete;
    ConnectorList& operator=(const ConnectorList&) = delete;
    ~ConnectorList() { m_index.clear(m_items); }

    const QList<Connector*>& items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Connector* at(qsizetype index) const { return m_items.at(index); }

    /// The position of the connector, or -1.
    qsizetype indexOf(const Connector* connector) const
    {
        if (!indexed())
            return m_items.indexOf(connector);
        return m_index.positionOf(m_items, connector);
    }

    /// Whether the connector is in the list: no position is asked for, so
    /// that asking between insertions that drop the positions record (see
    /// `ConnectorIndex`) costs nothing.
    bool contains(const Connector* connector) const
    {
        if (!indexed())
            return m_items.contains(connector);
        return m_index.holds(connector);
    }
    /// The position of the first connector with the identifier, or -1.
    qsizetype indexOfIdentifier(const std::string& identifier) const
    {
        const auto matches = [&identifier](const Connector* connector) {
            return connector->getIdentifier() == identifier;
        };
        if (!indexed())
            return walk(matches);
        return first(m_index.named(identifier), matches);
    }

    /// The position of the first output connector with the uid, or -1.
    qsizetype indexOfUid(std::uint32_t uid) const
    {
        static_assert(std::is_base_of_v<OutputConnectorController, Connector>, "outputs have uids");
        const auto matches = [uid](const Connector* connector) { return connector->getOutputUid() == uid; };
        if (!indexed())
            return walk(matches);
        return first(m_index.numbered(uid), matches);
    }

    /// Inserts the connector at the position (appends for one out of
    /// range); answers its position.
    qsizetype insert(Connector* connector, qsizetype position)
    {
        const qsizetype index = (position < 0 || position > m_items.size()) ? m_items.size() : position;
        m_items.insert(index, connector);
        if (m_indexed) {
            std::uint32_t number = 0;
            m_index.filed(*connector, index > 0 ? m_items.at(index - 1) : nullptr,
                          index + 1 < m_items.size() ? m_items.at(index + 1) : nullptr, numberOf(connector, number));
        }
        return index;
    }

    /// Takes the connector at the position out of the list (the caller owns
    /// it then).
    void removeAt(qsizetype index)
    {
        Connector* connector = m_items.at(index);
        if (m_indexed) {
            std::uint32_t number = 0;
            m_index.unfiled(*connector, numberOf(connector, number));
        }
        m_items.removeAt(index);
    }

    /// Moves the connector at `from` so that it stands at `to`.
    void move(qsizetype from, qsizetype to)
    {
        m_items.move(from, to);
        if (m_indexed)
            m_index.moved(m_items, from, to);
    }

    /// Deletes every connector and empties the list.
    void deleteAll()
    {
        m_index.clear(m_items);
        m_indexed = false;
        const QList<Connector*> connectors = std::move(m_items);
        m_items.clear();
        qDeleteAll(connectors);
    }

private:
    /// Whether the list is indexed: made on the first question once the list
    /// is long enough.
    bool indexed() const
    {
        if (m_indexed)
            return true;
        if (m_items.size() < kIndexedFrom)
            return false;
        std::uint32_t number = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            m_index.filed(*m_items.at(i), i > 0 ? m_items.at(i - 1) : nullptr, nullptr, numberOf(m_items.at(i), number));
        m_indexed = true;
        return true;
    }

    static const std::uint32_t* numberOf(const Connector* connector, std::uint32_t& number)
    {
        if constexpr (std::is_base_of_v<OutputConnectorController, Connector>) {
            number = connector->getOutputUid();
            return &number;
        } else {
            return nullptr;
        }
    }

    template <typename Matches>
    qsizetype walk(const Matches& matches) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (matches(m_items.at(i)))
                return i;
        }
        return -1;
    }

    /// The least position among the candidates that match.
    template <typename Matches>
    qsizetype first(const ConnectorIndex::Candidates* candidates, const Matches& matches) const
    {
        if (!candidates)
            return -1;
        qsizetype found = -1;
        for (ConnectorController* candidate : *candidates) {
            const auto* connector = static_cast<const Connector*>(candidate);
            if (!matches(connector))
                continue;
            const qsizetype position = m_index.positionOf(m_items, connector);
            if (position >= 0 && (found < 0 || position < found))
                found = position;
        }
        return found;
    }

    QList<Connector*> m_items;
    mutable ConnectorIndex m_index;
    mutable bool m_indexed = false;
};

} // namespace Ptv::MVXDataControl
