/*
 * Lets a caller walk an operand tree through controllers, down to members or items and up to the
 * holder, and reach the matching input property through the node's controller. Each step makes a
 * fresh controller on the operand found, so two calls for the same child return different objects
 * that watch the same data.
 */
#include "moduledatacontrol/ModuleParameterController.h"

#include "module/PropertyDesc.h"
#include "moduledatacontrol/ModuleNodeController.h"

namespace Zel::ModuleDataControl {

ModuleParameterController::ModuleParameterController(const OperandBox& operand)
    : ModuleOperandController(operand)
{
}

std::shared_ptr<ModuleParameterController> ModuleParameterController::create(const OperandBox& operand)
{
    return std::make_shared<ModuleParameterController>(operand);
}

std::shared_ptr<ModuleParameterController> ModuleParameterController::getItemController(int index) const
{
    // Worked out in signed 64 bits, so negative indexes can be added to the count. With 3 items,
    // -1 gives position 2, while -4 gives -1 and is refused; with none, every index is refused.
    const auto count = std::int64_t(getItemCount());
    const std::int64_t position = index < 0 ? count + index : index;
    if (position < 0 || position >= count)
        return {};
    const OperandBox item = getItem(std::size_t(position));
    return item ? create(item) : nullptr;
}

std::vector<std::shared_ptr<ModuleParameterController>> ModuleParameterController::getItemControllers() const
{
    std::vector<std::shared_ptr<ModuleParameterController>> controllers;
    const std::vector<OperandBox> items = getItems();
    controllers.reserve(items.size());
    for (const OperandBox& item : items)
        controllers.push_back(create(item));
    return controllers;
}

std::shared_ptr<ModuleParameterController> ModuleParameterController::getParentController() const
{
    const OperandBox parent = getParentOperand();
    return parent ? create(parent) : nullptr;
}

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleParameterController::getPropertyDesc() const
{
    const ModuleNodeController* node = getNodeController();
    // The operand is tested before getName, which dereferences it.
    return node && getOperand() ? node->getInputPropertyDesc(getName()) : nullptr;
}

} // namespace Zel::ModuleDataControl
