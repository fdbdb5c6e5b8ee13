#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mdldatacontrol/MDLOperandController.h"

namespace Zel::MDLDataControl {

/// One parameter of an MDL node: the operand tree of an argument, of a
/// constant's value, or a member or item nested in one. Writes are checked
/// against the node's type for the parameter; nested parameters are found
/// by name or position. `create` makes an `MDLArrayParameterController` for
/// array operands.
class MDLParameterController : public MDLOperandController
{
public:
    using SPtr = std::shared_ptr<MDLParameterController>;

    explicit MDLParameterController(const OperandBox& operand);
    ~MDLParameterController() override;

    static SPtr create(const OperandBox& operand);

    /// Writes the value when its type (a call's return type) may be given
    /// where the node expects this parameter's type; the node controller is
    /// the one given, else the operand's. False, recording nothing, without
    /// a renderer, a type, a node controller or an expected type.
    bool setValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue,
                  MDLGraphNodeController* nodeController = nullptr) override;
    /// The first nested parameter of the name, depth first in child order,
    /// descending only into struct- and array-typed children (so, without a
    /// renderer, among the direct children only).
    virtual SPtr findMemberParameter(const std::string& name) const;
    /// The same descending into every child.
    virtual SPtr findDescendantParameter(const std::string& name) const;

    /// The element type of an array-typed parameter; empty otherwise.
    Ptv::IRay::Type::SPtr getItemType() const;
    /// New controllers of the members or items, in order; none for a value.
    std::vector<SPtr> getChildren() const;
    /// The member or item at the index (negative: counted from the back).
    SPtr getChild(int index) const;
    /// The operand holding this one; null for a top-level parameter.
    SPtr getParent() const;
    /// The controller of the node holding the operand; null when none.
    MDLGraphNodeController* getNodeController() const;
    /// What the renderer evaluation gives for this parameter: the argument
    /// of the node's evaluated instance, or for a parameter of an MDL graph
    /// instance the output value feeding the instanced constant; empty
    /// without an evaluator (as always in the console tool).
    Ptv::IRay::Data::SPtr getEvaluatedValue() const;

private:
    SPtr findNested(const std::string& name, bool typedOnly) const;
};

} // namespace Zel::MDLDataControl
