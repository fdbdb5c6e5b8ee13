#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "moduledatacontrol/ModuleOperandController.h"

namespace Zel::ModuleDataControl {

/// The operand controller of an annotation's argument, with controllers for
/// its members or items and its parent operand (each call makes new ones)
/// and the name of the annotation that holds it.
class ModuleAnnotationParamController : public ModuleOperandController
{
    Q_OBJECT

public:
    explicit ModuleAnnotationParamController(const OperandBox& operand);
    ~ModuleAnnotationParamController() override;

    static std::shared_ptr<ModuleAnnotationParamController> create(const OperandBox& operand);

    /// Null when the operand has no member or item at the index.
    std::shared_ptr<ModuleAnnotationParamController> getItemController(std::size_t index) const;
    /// One per member or item, in order; empty for a value operand.
    std::vector<std::shared_ptr<ModuleAnnotationParamController>> getItemControllers() const;
    /// Null when no operand holds this one.
    std::shared_ptr<ModuleAnnotationParamController> getParentController() const;
    /// The key of the annotation holding the operand (the stored name when
    /// no key has it), less a trailing "::"; empty when the operand is gone
    /// or no annotation holds it.
    std::string getAnnotationName() const;
};

} // namespace Zel::ModuleDataControl
