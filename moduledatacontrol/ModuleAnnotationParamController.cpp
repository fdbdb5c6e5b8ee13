/*
 * Walks the operand tree of an annotation's argument in both directions by wrapping the boxes that
 * the operand base class returns. The base class does the navigation; this code adds the
 * controller type and maps an empty box to null. The name lookup goes further up, past the
 * operands, to the annotation that holds them.
 */
#include "moduledatacontrol/ModuleAnnotationParamController.h"

#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/MDLParentLookup.h"
#include "module/QualifiedName.h"

namespace Zel::ModuleDataControl {

ModuleAnnotationParamController::ModuleAnnotationParamController(const OperandBox& operand)
    : ModuleOperandController(operand)
{
}

ModuleAnnotationParamController::~ModuleAnnotationParamController() = default;

std::shared_ptr<ModuleAnnotationParamController> ModuleAnnotationParamController::create(const OperandBox& operand)
{
    return std::make_shared<ModuleAnnotationParamController>(operand);
}

std::shared_ptr<ModuleAnnotationParamController>
ModuleAnnotationParamController::getItemController(std::size_t index) const
{
    const OperandBox item = getItem(index);
    return item ? create(item) : nullptr;
}

std::vector<std::shared_ptr<ModuleAnnotationParamController>>
ModuleAnnotationParamController::getItemControllers() const
{
    std::vector<std::shared_ptr<ModuleAnnotationParamController>> controllers;
    const std::vector<OperandBox> items = getItems();
    controllers.reserve(items.size());
    for (const OperandBox& item : items)
        controllers.push_back(create(item));
    return controllers;
}

std::shared_ptr<ModuleAnnotationParamController> ModuleAnnotationParamController::getParentController() const
{
    const OperandBox parent = getParentOperand();
    return parent ? create(parent) : nullptr;
}

std::string ModuleAnnotationParamController::getAnnotationName() const
{
    const auto* annotation = Zel::MDLDataControl::findParentAnnotation(getOperand().get());
    if (!annotation)
        return {};
    // Annotations are stored under their database names; the module layer
    // speaks of them by their keys.
    const std::string& stored = annotation->mdlPath.value();
    const std::string& key = Zel::MDLData::MDLAnnotationNames::keyOf(stored);
    // The fallback to the stored name keeps annotations nameable that have no key. Either way one
    // trailing scope is cut, so a stored "a::b::" without a key is reported as "a::b".
    return Ptv::Module::removeTrailingScope(key.empty() ? stored : key);
}

} // namespace Zel::ModuleDataControl
