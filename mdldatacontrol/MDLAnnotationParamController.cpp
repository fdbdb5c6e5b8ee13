#include "mdldatacontrol/MDLAnnotationParamController.h"

#include "iray/MDLNames.h"
#include "mdldata/MDLParentLookup.h"

namespace Zel::MDLDataControl {

MDLAnnotationParamController::MDLAnnotationParamController(const OperandBox& operand)
    : MDLOperandController(operand)
{
}

MDLAnnotationParamController::~MDLAnnotationParamController() = default;

MDLAnnotationParamController::SPtr MDLAnnotationParamController::create(const OperandBox& operand)
{
    return std::make_shared<MDLAnnotationParamController>(operand);
}

MDLAnnotationParamController::SPtr MDLAnnotationParamController::getChild(int index) const
{
    const std::size_t count = getItemCount();
    const std::int64_t position = index < 0 ? std::int64_t(count) + index : index;
    if (position < 0 || std::size_t(position) >= count)
        return nullptr;
    const OperandBox child = getItem(std::size_t(position));
    return child ? create(child) : nullptr;
}

std::vector<MDLAnnotationParamController::SPtr> MDLAnnotationParamController::getChildren() const
{
    std::vector<SPtr> children;
    for (const OperandBox& child : getItems()) {
        if (child)
            children.push_back(create(child));
    }
    return children;
}

MDLAnnotationParamController::SPtr MDLAnnotationParamController::getParent() const
{
    const OperandBox parent = getParentOperand();
    return parent ? create(parent) : nullptr;
}

std::string MDLAnnotationParamController::getAnnotationName() const
{
    const auto* annotation = findParentAnnotation(getOperand().get());
    return annotation ? Ptv::IRay::toMDLDatabaseName(annotation->mdlPath.value()) : std::string();
}

} // namespace Zel::MDLDataControl
