#pragma once

#include <memory>
#include <vector>

#include "moduledatacontrol/ModuleOperandController.h"

namespace Ptv::Module {
class PropertyDesc;
}

namespace Zel::ModuleDataControl {

/// An operand of a node seen as a parameter of the node: the operand
/// controller, plus controllers of the operand's members or items and of
/// the operand that holds it, and the input property it stands for.
class ModuleParameterController : public ModuleOperandController
{
    Q_OBJECT

public:
    explicit ModuleParameterController(const OperandBox& operand);

    static std::shared_ptr<ModuleParameterController> create(const OperandBox& operand);

    /// A new controller of the member or item at the index (negative:
    /// counted from the back); null when the operand has no such child.
    std::shared_ptr<ModuleParameterController> getItemController(int index) const;
    /// One new controller per member or item, in order.
    std::vector<std::shared_ptr<ModuleParameterController>> getItemControllers() const;
    /// A new controller of the structure or array holding the operand; null
    /// when none.
    std::shared_ptr<ModuleParameterController> getParentController() const;
    /// The node's input property of the operand's name; null without node
    /// controller.
    std::shared_ptr<Ptv::Module::PropertyDesc> getPropertyDesc() const;
};

} // namespace Zel::ModuleDataControl
