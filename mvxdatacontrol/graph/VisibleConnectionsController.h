#pragma once

#include <vector>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Routing.h"
#include "mvxdatacontrol/graph/Connections.h"

namespace Ptv::MVXData::Content {
class Node;
}

namespace Ptv::MVXDataControl {

/// Follows the connections of one node as the user sees them (its GUI
/// connections, then the connections of the inputs that have none) and its
/// disabled flag, and announces their changes.
class VisibleConnectionsController : public QObject
{
    Q_OBJECT

public:
    explicit VisibleConnectionsController(const Ptv::MVXData::Content::Node* node);
    ~VisibleConnectionsController() override;
    VisibleConnectionsController(const VisibleConnectionsController&) = delete;
    VisibleConnectionsController& operator=(const VisibleConnectionsController&) = delete;

    /// The node's visible connections, by the rule of
    /// `collectNodeConnections`; none once its lists are gone.
    std::vector<Ptv::MVXData::Content::Connection*> getVisibleConnections() const;
    /// The routings of the disabled node (disabled attribute 1, GUI
    /// connection list present), in list order; empty otherwise.
    std::vector<DisableNodeHelper::RoutingSpec> getRoutings() const;
    /// Whether the disabled attribute holds 1.
    bool isDisabled() const;

Q_SIGNALS:
    /// A visible connection was inserted.
    void connectionAddedSignal(const Ptv::MVXData::Content::Connection* conn);
    /// A connection was removed (the pointer may already be empty).
    void connectionRemovedSignal(Ptv::MVXData::Content::ConnectionBox conn);
    /// Sent once per message about the connection lists.
    void connectionsChangedSignal();
    void disabledChangedSignal(bool disabled);

private:
    void onConnectionsMessage(const Ptv::Data::DataMessage& message);
    /// Whether the connection is shown: it lies in the GUI list, or no GUI
    /// connection has its identifier.
    bool isVisible(const Ptv::MVXData::Content::Connection& connection) const;

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Node> m_node;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIConnectionList> m_guiConnections;
    Ptv::Data::DataPointerBox<Ptv::Data::Attribute<unsigned int>> m_disabled;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RoutingList> m_routings;
    Ptv::Data::ListenerBridge<9, 25> m_connectionsListener;
    Ptv::Data::ListenerBridge<9, 2> m_disabledListener;
};

} // namespace Ptv::MVXDataControl
