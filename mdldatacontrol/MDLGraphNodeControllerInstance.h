#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ListenerBridge.h"
#include "iray/materials/Definition.h"
#include "iray/materials/FunctionDefinition.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldatacontrol/MDLGraphNodeController.h"

namespace Zel::MDLDataControl {

class MDLGraphNodeEvaluator;

/// The controller of a node that calls an MDL function or material
/// definition ("mdl_path", arguments in "mdl_operands"): one output
/// "output" and one input per parameter of the definition. Functions are
/// kept typed by what is linked to them: the renderer deduces their
/// parameter and return types again whenever the types arriving at the
/// inputs, or those expected downstream, change; a call that no longer
/// fits switches to the first fitting overload, and the arguments of a
/// type-generic operator are rebuilt with the new types, each inside the
/// modification that caused it. The definition is looked up again by
/// every operation; without a renderer there is none, and the node has no
/// connectors.
class MDLGraphNodeControllerInstance : public MDLGraphNodeController
{
public:
    ~MDLGraphNodeControllerInstance() override;

    /// A controller for a node holding an MDL instance implementation (an
    /// array constructor's for the renderer's array constructor); null for
    /// any other node.
    static MDLGraphNodeController* create(const MDLNodeBox& node,
                                          Zel::ModuleDataControl::ModuleGraphController* graphController);

    // ---- Definition -----------------------------------------------------------
    /// The function definition of "mdl_path" (its first overload), else the
    /// material definition; empty without a renderer.
    Ptv::IRay::Definition::SPtr getNodeDefinition() const;
    /// 0 without definition, 1 for a material, 2 for a function definition.
    int getDefinitionKind() const;
    /// The definition's database name; empty without one.
    std::string getDefinitionName() const;
    /// "mdl_path" in database form.
    std::string getMDLDatabaseName() const;
    /// For each parameter, the type linked into its input (empty when
    /// nothing is); empty without a definition.
    std::vector<Ptv::IRay::Type::SPtr> getConnectedInputTypes() const;
    /// The deduced type of the parameter at the index; empty out of range.
    Ptv::IRay::Type::SPtr getDeducedParameterType(int index) const;
    /// The evaluator of the node, asked for once and kept; empty without an
    /// evaluator component (as always in the console tool).
    std::shared_ptr<MDLGraphNodeEvaluator> getNodeEvaluator() const;

    // ---- Node-controller questions -----------------------------------------
    /// The definition's simple name with blanks for "_"; no renderer needed.
    QString getIdentifier() const override;
    /// The database name, then "<br>" and the definition's description
    /// when it has one.
    QString getDescription() const override;
    /// A material definition, or a function returning the material.
    bool canBeRootNode() const override;
    /// The description of the definition's parameter of the name.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// "Reset MDL parameter value": the argument the evaluated instance
    /// gives; nothing without an evaluator.
    void resetParameterValue(const std::string& identifier) override;
    /// Functions: the deduced return type; materials: the declared one.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// Whether a source of the type may feed the parameter: for functions
    /// by deduction, otherwise by assignability; answers are kept until the
    /// types are deduced again.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    /// The parameter's deduced (function) or declared (material) type; the
    /// type of a nested parameter of the name otherwise.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;
    std::shared_ptr<Ptv::IRay::Parameter> getDefinitionParameter(const std::string& identifier) const override;
    void onGraphControllerInitialized() override;

    /// The types arriving at the inputs changed: deduce again, switch the
    /// overload or rebuild the arguments inside the message's modification.
    void onNodeMessage(const Ptv::Data::DataMessage& message) override;
    /// The links leaving the output changed: deduce again with the type the
    /// inputs downstream expect.
    void onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message) override;
    /// Deduces the types again without changing the node's data, and tells
    /// the function instances downstream when the return type changed.
    virtual void updateDeducedTypes();

protected:
    MDLGraphNodeControllerInstance(const MDLNodeBox& node,
                                   Zel::ModuleDataControl::ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance* implementation() const;
    /// The function instances fed by the output are told to deduce again,
    /// each after the one before and the instances it told in turn; `then`
    /// runs once they all have, while this controller lives. The instances
    /// are taken in a loop of this thread, not in a call per instance: when
    /// one is under way, this one's turn comes inside it and the call
    /// returns at once. `abandon` runs instead of `then` when a step throws.
    void updateDownstreamDeducedTypes(std::function<void()> then, std::function<void()> abandon = {});

private:
    using Types = std::vector<Ptv::IRay::Type::SPtr>;

    /// The definition the node calls when it is a function.
    Ptv::IRay::FunctionDefinition::SPtr getFunctionDefinition() const;
    /// Has the renderer deduce the open argument types (and, without an
    /// expected return type, the return record); the overloads that fit.
    std::vector<Ptv::IRay::FunctionDefinition::SPtr> deduce(const Ptv::IRay::FunctionDefinition::SPtr& definition,
                                                           Types& argumentTypes, Ptv::IRay::ReturnValue* returnValue,
                                                           const Ptv::IRay::Type::SPtr& expected,
                                                           bool fieldAccess) const;
    /// The parameter types take the deduced ones; the kept answers go.
    void storeParameterTypes(Types types);
    /// The declared return of the definition when none was deduced, then
    /// the evaluator's modifier.
    void completeReturnType(const Ptv::IRay::FunctionDefinition& definition);
    void updateReturnTypeModifier();
    /// Reacts to new parameter and return types: overload switch or
    /// argument rebuild inside the context, then the announcements.
    void applyDeduction(const Ptv::IRay::FunctionDefinition::SPtr& definition,
                        const std::vector<Ptv::IRay::FunctionDefinition::SPtr>& overloads, const Types& previous,
                        const OutputTypeRecord& previousReturn, const Ptv::Data::DataMessage& message);
    /// The node takes the other overload of its function: links and
    /// arguments of parameters whose type changed, then "mdl_path". Every
    /// new argument is made first; when one cannot be, nothing changes and
    /// the answer is false.
    bool switchOverload(const Ptv::IRay::FunctionDefinition::SPtr& overload, Ptv::Data::ModificationContext& context);
    /// The arguments of a type-generic function made again for the types
    /// (the declared ones unless every type is known). Made first: when one
    /// cannot be, the arguments stay and the answer is false.
    bool rebuildArguments(const Ptv::IRay::FunctionDefinition& definition, const Types& types,
                          Ptv::Data::ModificationContext& context);
    void onPathChanged();

    struct CacheKey
    {
        int index;
        std::string typeName;
        bool operator==(const CacheKey& other) const = default;
    };
    struct CacheKeyHash
    {
        std::size_t operator()(const CacheKey& key) const
        {
            return std::hash<std::string>()(key.typeName) * 31u + std::hash<int>()(key.index);
        }
    };

    bool m_typeGeneric = false;
    /// Set while the types are deduced again downstream of this node, so
    /// that a loop of instances ends.
    bool m_updating = false;
    OutputTypeRecord m_returnType;
    Types m_parameterTypes;
    mutable std::shared_ptr<MDLGraphNodeEvaluator> m_evaluator;
    mutable std::unordered_map<CacheKey, bool, CacheKeyHash> m_compatibility;
    Ptv::Data::ListenerBridge<2, 2> m_pathListener;
};

} // namespace Zel::MDLDataControl
