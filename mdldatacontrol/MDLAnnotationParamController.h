#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mdldatacontrol/MDLOperandController.h"

namespace Zel::MDLDataControl {

/// The controller of one argument operand of an MDL annotation: an operand
/// controller that moves only between annotation arguments (members,
/// items, the operand holding it) and knows the annotation's name. Every
/// navigation call makes new controllers.
class MDLAnnotationParamController : public MDLOperandController
{
public:
    using SPtr = std::shared_ptr<MDLAnnotationParamController>;

    explicit MDLAnnotationParamController(const OperandBox& operand);
    ~MDLAnnotationParamController() override;

    static SPtr create(const OperandBox& operand);

    /// The member or item at the index (negative: counted from the back);
    /// null when there is no such operand.
    SPtr getChild(int index) const;
    /// One controller per member or item, in order; none for a value.
    std::vector<SPtr> getChildren() const;
    /// The operand holding this one; null for a top-level argument.
    SPtr getParent() const;
    /// The database name of the annotation holding the operand; empty when
    /// the operand is gone or in no annotation.
    std::string getAnnotationName() const;
};

} // namespace Zel::MDLDataControl
