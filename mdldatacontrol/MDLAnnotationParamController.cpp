/*
 * Moves between the argument operands of an annotation by handing this controller to the shared
 * operand navigation templates, naming its own type so that children and parents come back as the
 * same kind of controller. Nothing is cached: positions and the annotation's name are looked up on
 * every call.
 */
#include "mdldatacontrol/MDLAnnotationParamController.h"

#include "iray/types/MDLNames.h"
#include "mdldata/MDLParentLookup.h"
#include "mdldatacontrol/MDLOperandNavigation.h"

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
    return OperandNavigation::child<MDLAnnotationParamController>(*this, index);
}

std::vector<MDLAnnotationParamController::SPtr> MDLAnnotationParamController::getChildren() const
{
    return OperandNavigation::children<MDLAnnotationParamController>(*this);
}

MDLAnnotationParamController::SPtr MDLAnnotationParamController::getParent() const
{
    return OperandNavigation::parent<MDLAnnotationParamController>(*this);
}

std::string MDLAnnotationParamController::getAnnotationName() const
{
    const auto* annotation = findParentAnnotation(getOperand().get());
    // The stored path is converted to the database form on each call, so the result follows a
    // changed path.
    return annotation ? Ptv::IRay::toMDLDatabaseName(annotation->mdlPath.value()) : std::string();
}

} // namespace Zel::MDLDataControl
