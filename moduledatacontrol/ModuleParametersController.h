#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLOperandList.h"
#include "moduledatacontrol/OperandNameIndex.h"

namespace Zel::ModuleDataControl {

class ModuleParameterController;

/// The parameters of one module node: one parameter controller per operand
/// of the node's parameter list (the operands of a constant, the arguments
/// of an instance), in list order, kept in step with the list. Nodes
/// without such a list, or whose list is not in the live tree when the
/// controller is made, have none.
class ModuleParametersController : public QObject
{
    Q_OBJECT

public:
    using NodeBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>;

    explicit ModuleParametersController(const NodeBox& node);
    ~ModuleParametersController() override;

    static std::shared_ptr<ModuleParametersController> create(const NodeBox& node);

    /// The controller at the position; null outside the list.
    std::shared_ptr<ModuleParameterController> getParameterController(int position) const;
    /// The first controller whose operand has the name; null when none. A
    /// name given inside a modification answers once it is delivered.
    std::shared_ptr<ModuleParameterController> getParameterController(const std::string& name) const;
    std::size_t count() const { return m_controllers.size(); }

    void onItemListChanged(const Ptv::Data::DataMessage& message);

Q_SIGNALS:
    /// After each change message of the list.
    void signalItemListChanged();

private:
    void add(std::size_t position, Zel::MDLData::Content::MDLOperandBase* operand);

    // A deque: a list emptied or refilled from the front costs a step per
    // operand, not a shift of all the others.
    std::deque<std::shared_ptr<ModuleParameterController>> m_controllers;
    Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLOperandList> m_list;
    Ptv::Data::ListenerBridge<7, 152> m_listener;
    OperandNameIndex m_names;
};

} // namespace Zel::ModuleDataControl
