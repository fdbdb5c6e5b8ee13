#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "moduledatacontrol/ModuleOperandBaseController.h"

/// The moves between operand controllers that the parameter and annotation
/// parameter controllers share: each makes new controllers of its own kind
/// (`Controller::create`) over the operands it reaches.
namespace Zel::MDLDataControl::OperandNavigation {

/// The member or item at the index (negative: counted from the back); null
/// when there is no such operand.
template <typename Controller>
std::shared_ptr<Controller> child(const Zel::ModuleDataControl::ModuleOperandBaseController& parent, int index)
{
    const std::size_t count = parent.getItemCount();
    const std::int64_t position = index < 0 ? std::int64_t(count) + index : index;
    if (position < 0 || std::size_t(position) >= count)
        return nullptr;
    const auto operand = parent.getItem(std::size_t(position));
    return operand ? Controller::create(operand) : nullptr;
}

/// One controller per member or item, in order; none for a value operand.
template <typename Controller>
std::vector<std::shared_ptr<Controller>> children(const Zel::ModuleDataControl::ModuleOperandBaseController& parent)
{
    std::vector<std::shared_ptr<Controller>> result;
    for (const auto& operand : parent.getItems()) {
        if (operand)
            result.push_back(Controller::create(operand));
    }
    return result;
}

/// The operand holding this one; null for a top-level operand.
template <typename Controller>
std::shared_ptr<Controller> parent(const Zel::ModuleDataControl::ModuleOperandBaseController& child)
{
    const auto operand = child.getParentOperand();
    return operand ? Controller::create(operand) : nullptr;
}

} // namespace Zel::MDLDataControl::OperandNavigation
