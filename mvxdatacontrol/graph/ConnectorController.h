#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "mvxdatacontrol/graph/ConnectorTypeRecord.h"

namespace Ptv::MVXDataControl {

class BaseNodeController;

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

    BaseNodeController* getNodeController() const { return m_owner; }
    const QList<ConnectorController*>& getConnectedNodes() const { return m_connected; }
    void addConnectedNode(ConnectorController* other);
    void removeConnectedNode(ConnectorController* other);
    /// Removes the links of this connector ("Disconnect Nodes"): the one to
    /// `other`, or every link when it is null. False when nothing was
    /// disconnected.
    bool disconnect(ConnectorController* other = nullptr);

    void setProperty(const QString& name, const QVariant& value) { m_properties.insert(name, value); }
    QVariant getProperty(const QString& name) const { return m_properties.value(name); }

    boost::signals2::signal<void(const QString&)> labelChanged;
    boost::signals2::signal<void(const QString&)> descriptionChanged;
    boost::signals2::signal<void()> connected;
    boost::signals2::signal<void()> disconnected;

private:
    BaseNodeController* m_owner;
    QList<ConnectorController*> m_connected;
    QMap<QString, QVariant> m_properties;
    QString m_label;
    QString m_description;
};

} // namespace Ptv::MVXDataControl
