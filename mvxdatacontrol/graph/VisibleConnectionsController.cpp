/*
 * Turns data messages about one node's connections and disabled attribute into Qt signals, and
 * answers queries from the node's current data. One bridge listens to both the plain and the GUI
 * connection list, so `onConnectionsMessage` serves either and tells them apart by the message's
 * object. The lists are held in boxes that are tested at each use.
 */
#include "mvxdatacontrol/graph/VisibleConnectionsController.h"

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Node.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Connection;

VisibleConnectionsController::VisibleConnectionsController(const Ptv::MVXData::Content::Node* node)
    : QObject(nullptr)
{
    auto* data = const_cast<Ptv::MVXData::Content::Node*>(node);
    // Without a node the boxes stay empty and nothing is listened to: the queries then answer
    // empty or false.
    if (!data)
        return;
    m_node = data;
    m_disabled = &data->disabled;
    // Only a `CompNode` has a GUI list and routings; for other nodes `isVisible` accepts every
    // connection and `getRoutings` stays empty.
    if (auto* comp = dynamic_cast<Ptv::MVXData::Content::CompNode*>(data)) {
        m_guiConnections = &comp->guiConnections;
        m_routings = &comp->internalRouting;
    }
    m_connectionsListener.connect(this, &VisibleConnectionsController::onConnectionsMessage);
    m_disabledListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT disabledChangedSignal(isDisabled()); });
    data->connections.addListener(m_connectionsListener);
    if (auto* gui = m_guiConnections.get())
        gui->addListener(m_connectionsListener);
    data->disabled.addListener(m_disabledListener);
}

VisibleConnectionsController::~VisibleConnectionsController() = default;

std::vector<Connection*> VisibleConnectionsController::getVisibleConnections() const
{
    const Ptv::MVXData::Content::Node* node = m_node.get();
    if (!node)
        return {};
    return collectNodeConnections(*node);
}

bool VisibleConnectionsController::isVisible(const Connection& connection) const
{
    const auto* gui = m_guiConnections.get();
    // A GUI connection must be accepted before the loop, where it would meet its own identifier
    // and be hidden. A plain connection with identifier 3 is hidden once the GUI list holds a 3.
    if (!gui || connection.parent() == gui)
        return true;
    for (const Ptv::Data::BaseObject* child : *gui) {
        if (static_cast<const Connection*>(child)->identifier.value() == connection.identifier.value())
            return false;
    }
    return true;
}

std::vector<DisableNodeHelper::RoutingSpec> VisibleConnectionsController::getRoutings() const
{
    std::vector<DisableNodeHelper::RoutingSpec> routings;
    const auto* list = m_routings.get();
    if (!m_guiConnections || !list || !isDisabled())
        return routings;
    for (const Ptv::Data::BaseObject* child : *list) {
        const auto* routing = static_cast<const Ptv::MVXData::Content::Routing*>(child);
        routings.push_back({routing->input.value(), routing->output.value()});
    }
    return routings;
}

bool VisibleConnectionsController::isDisabled() const
{
    const auto* disabled = m_disabled.get();
    // Only the value 1 counts as disabled; 0, 2 or a missing attribute give false.
    return disabled && disabled->value() == 1;
}

void VisibleConnectionsController::onConnectionsMessage(const Ptv::Data::DataMessage& message)
{
    const Ptv::Data::BaseObject* list = message.object.get();
    // A slot may delete this controller: the announcements stop then.
    const Ptv::Core::LifeGuard alive(this);
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // Items about other objects than the message's own list are skipped.
        if (!item || item->object != list)
            continue;
        auto* connection = dynamic_cast<Connection*>(item->child);
        if (!connection)
            continue;
        if (item->type == Ptv::Data::ModificationItem::Inserted) {
            // A connection already detached again by the time the message arrives is not announced
            // as added.
            if (connection->isAttachedToRoot() && isVisible(*connection))
                Q_EMIT connectionAddedSignal(connection);
        } else if (item->type == Ptv::Data::ModificationItem::Removed) {
            // Removals are announced without the visibility test, so listeners may hear of a
            // connection that was never announced as added.
            Q_EMIT connectionRemovedSignal(Ptv::MVXData::Content::ConnectionBox(connection));
        }
        // Tested after each item, before the loop or the closing signal uses `this` again.
        if (!alive)
            return;
    }
    // Sent even when every item was skipped.
    Q_EMIT connectionsChangedSignal();
}

} // namespace Ptv::MVXDataControl
