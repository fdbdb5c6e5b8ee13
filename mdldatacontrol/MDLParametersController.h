#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <QList>
#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLOperandList.h"
#include "moduledatacontrol/OperandNameIndex.h"

namespace Zel::MDLDataControl {

class MDLParameterController;

/// The parameters of one MDL node: one parameter controller per operand of
/// the node's operand list, in list order (parameter i of the node). The
/// value of a constant is read once; the arguments of an instance or a
/// graph instance are followed through every committed change. Other node
/// kinds have no parameters.
class MDLParametersController : public QObject
{
    Q_OBJECT

public:
    using NodeBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>;
    using Parameters = QList<std::shared_ptr<MDLParameterController>>;

    explicit MDLParametersController(const NodeBox& node);
    ~MDLParametersController() override;

    static std::shared_ptr<MDLParametersController> create(const NodeBox& node);

    const Parameters& getParameters() const { return m_parameters; }
    /// The first parameter whose operand has exactly the name; null when
    /// none has. A name given inside a modification answers once it is
    /// delivered.
    std::shared_ptr<MDLParameterController> getParameter(const std::string& name) const;
    /// Brings the controllers in step with the list's changes.
    void onDataMessage(const Ptv::Data::DataMessage& message);

Q_SIGNALS:
    /// After each change message of the followed list.
    void signalItemListChanged();

protected:
    const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLOperandList>& getOperandList() const { return m_list; }

private:
    void add(std::size_t position, Zel::MDLData::Content::MDLOperandBase* operand);

    Parameters m_parameters;
    Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLOperandList> m_list;
    Ptv::Data::ListenerBridge<7, 152> m_listener;
    Zel::ModuleDataControl::OperandNameIndex m_names;
};

} // namespace Zel::MDLDataControl
