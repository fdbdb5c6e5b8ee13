#pragma once

#include <memory>
#include <string>

#include "iray/types/MDLTypeArray.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"

namespace Zel::MDLDataControl {

class MDLDynamicParametersController;

/// The controller of an instance of the renderer's type-generic array
/// constructor: one variadic input "element" (element:1, element:2, ...
/// follow, one more than the highest linked), one argument per element.
/// The element type comes from what is linked to the inputs, the array type
/// from what the output is linked to (else the sized array of the elements);
/// a new element type rebuilds the arguments inside the modification of the
/// link. The deduced types answer the link rule.
class MDLGraphNodeControllerArrayConstructor : public MDLGraphNodeControllerInstance
{
public:
    ~MDLGraphNodeControllerArrayConstructor() override;

    /// A controller when the node instances the renderer's array
    /// constructor; null otherwise (always without a renderer).
    static MDLGraphNodeControllerArrayConstructor* create(const MDLNodeBox& node,
                                                          Zel::ModuleDataControl::ModuleGraphController* graphController);

    std::shared_ptr<MDLDynamicParametersController> getDynamicParametersController() const;
    /// Any type while no element type is known, never an array, else what
    /// may be given for the element type.
    bool isCompatibleElementType(const Ptv::IRay::Type::SPtr& type) const;
    /// The element type the linked inputs give.
    Ptv::IRay::Type::SPtr findInputElementType() const;
    /// The array type the linked output asks for, else the sized array of
    /// the element type.
    std::shared_ptr<Ptv::IRay::MDLTypeArray> findOutputArrayType() const;
    /// The arguments made again inside the edit: `count` defaults of the
    /// type, each named "dummy" and taking links.
    void resetElementArguments(Ptv::Data::ModificationContext& context, const Ptv::IRay::Type::SPtr& type,
                               std::size_t count);

    /// "ArrayConstructor".
    QString getIdentifier() const override;
    /// "Type-Generic Array Constrution".
    QString getDescription() const override;
    bool canBeRootNode() const override { return false; }
    /// The input's position as label, "1st element", "2nd element", ... as
    /// description.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// Nothing.
    void resetParameterValue(const std::string& identifier) override;
    void onNodeMessage(const Ptv::Data::DataMessage& message) override;
    void onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message) override;
    /// The array type, whatever the index.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// `isCompatibleElementType`, whatever the index.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    /// The element type, whatever the identifier.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;
    /// The input's position in decimal; empty for an unknown input.
    std::string getDefinitionParameterName(const std::string& identifier) const override;
    void updateDeducedTypes() override;

private:
    MDLGraphNodeControllerArrayConstructor(const MDLNodeBox& node,
                                           Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// The number of elements: the inputs but the free last one.
    std::size_t elementCount() const;
    /// The sized array of the type for the elements; empty without a type.
    std::shared_ptr<Ptv::IRay::MDLTypeArray> sizedArrayOf(const Ptv::IRay::Type::SPtr& element) const;
    /// The element type becomes the type: the arguments are made again
    /// inside the edit (when there is one) and the change is announced.
    void takeElementType(const Ptv::IRay::Type::SPtr& type, Ptv::Data::ModificationContext* context);

    Ptv::IRay::Type::SPtr m_elementType;
    std::shared_ptr<Ptv::IRay::MDLTypeArray> m_arrayType;
};

} // namespace Zel::MDLDataControl
