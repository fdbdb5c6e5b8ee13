#pragma once

#include <cstdint>
#include <string>

#include "core/LazySignal.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "mvxdatacontrol/graph/ConnectorTypeRecord.h"

namespace Ptv::MVXDataControl {

class BaseNodeController;
class ConnectorIndex;

/// Common base of the input and output connectors of a node controller:
/// label, description, properties and the list of connectors it is linked
/// to (kept by the link controllers).
class ConnectorController
{
public:
    explicit ConnectorController(BaseNodeController* owner);
    virtual ~ConnectorController();
    ConnectorController(const ConnectorController&) = delete;
    ConnectorController& operator=(const ConnectorController&) = delete;

    virtual QString getLabel() const { return m_label; }
    /// Stores and announces the label when it differs.
    virtual void setLabel(const QString& label);
    virtual QString getDescription() const { return m_description; }
    virtual void setDescription(const QString& description);
    virtual const std::string& getIdentifier() const = 0;
    /// Links this connector with the other one as an undoable edit.
    virtual bool connectTo(ConnectorController* other) = 0;
    virtual ConnectorTypeRecord getConnectionInfo() const = 0;

    /// The type record of the connector (the owner's current answer, or
    /// the record a link stored on an input).
    ConnectorTypeRecord getType() const { return getConnectionInfo(); }
    /// The value-type flags of `getType`.
    int getTypeFlags() const { return getType().typeFlags; }

    BaseNodeController* getNodeController() const { return m_owner; }
    /// The peers linked to this connector, in the order they were added (a
    /// peer may stand more than once).
    const QList<ConnectorController*>& getConnections() const { return m_connected; }
    const QList<ConnectorController*>& getConnectedNodes() const { return m_connected; }
    /// Appends the peer (also when already there) and announces it.
    void addConnectedNode(ConnectorController* other);
    /// Removes the first entry of the peer and announces it (also when the
    /// peer was not there).
    void removeConnectedNode(ConnectorController* other);
    /// Removes the links of this connector ("Disconnect Nodes"): with a peer
    /// the one to it (the result of that edit); without one, every link the
    /// graph data has for it, and true.
    bool disconnect(ConnectorController* other = nullptr);
    /// Appends the connections of each connector of the list, in order.
    static void collectConnections(const QList<ConnectorController*>& connectors,
                                   QList<ConnectorController*>& connections);

    void setProperty(const QString& name, const QVariant& value) { m_properties.insert(name, value); }
    QVariant getProperty(const QString& name) const { return m_properties.value(name); }

    Ptv::Core::LazySignal<void(const QString&)> labelChanged;
    Ptv::Core::LazySignal<void(const QString&)> descriptionChanged;
    Ptv::Core::LazySignal<void()> connectionAdded;
    Ptv::Core::LazySignal<void()> connectionRemoved;

protected:
    /// Files the connector under its new identifier in the index of the
    /// list that holds it, before the change is announced.
    void refileIdentifier(const std::string& previous);

private:
    friend class ConnectionController;
    friend class ConnectorIndex;

    /// The peer list's edits without their announcements: a link lists its
    /// ends in each other first and announces once both are done.
    void listConnectedNode(ConnectorController* other) { m_connected.append(other); }
    void unlistConnectedNode(ConnectorController* other) { m_connected.removeOne(other); }

    BaseNodeController* m_owner;
    /// The index of the long connector list that holds this connector, and
    /// the connector's slot there (null out of such a list).
    ConnectorIndex* m_index = nullptr;
    std::uint32_t m_slot = 0;
    /// Where the connector stands among those filed under its identifier's
    /// key and under its number's key there.
    std::uint32_t m_nameRank = 0;
    std::uint32_t m_numberRank = 0;
    QList<ConnectorController*> m_connected;
    QMap<QString, QVariant> m_properties;
    QString m_label;
    QString m_description;
};

} // namespace Ptv::MVXDataControl
