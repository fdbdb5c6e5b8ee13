#pragma once

#include "iray/materials/ReturnValue.h"
#include "iray/types/Data.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;
class Definition;
class FunctionCall;
class MaterialInstance;
class MaterialInstanceProxy;
class ParametersController;

/// One handle over an instance of any definition: a proxy for material
/// definitions, a function call for function definitions, with uniform
/// access to name, definition, parameters, arguments and return value.
class DefinitionInstance
{
public:
    using SPtr = std::shared_ptr<DefinitionInstance>;

    DefinitionInstance(Context* context, std::shared_ptr<MaterialInstanceProxy> proxy,
                       std::shared_ptr<FunctionCall> call);
    DefinitionInstance(const DefinitionInstance&) = delete;
    DefinitionInstance& operator=(const DefinitionInstance&) = delete;
    virtual ~DefinitionInstance();

    /// A new instance of the definition; empty for an empty definition, one
    /// of another kind, or when the instance cannot be made.
    static SPtr create(Context* const& context, const std::shared_ptr<Definition>& definition,
                       const std::vector<Data::SPtr>& arguments = {});
    static SPtr create(Context* const& context, const std::shared_ptr<FunctionCall>& call);
    static SPtr create(Context* const& context, const std::shared_ptr<MaterialInstanceProxy>& proxy);

    std::string getName() const;
    std::shared_ptr<Definition> getDefinition() const;
    std::shared_ptr<MaterialInstance> getMaterialInstance() const;
    std::shared_ptr<ParametersController> getParametersController() const;
    ReturnValue getReturnValue() const;
    bool getArgument(const std::string& name, Data::SPtr& value) const;
    bool getDefaultArgument(const std::string& name, Data::SPtr& value) const;
    /// Materials: the instance's setArgument (textures detached). Calls:
    /// the controller's alone. The index is not used (callers pass -1).
    bool setArgument(const std::string& name, const Data::SPtr& value, int index = -1);

    const std::shared_ptr<MaterialInstanceProxy>& getProxy() const { return m_proxy; }
    const std::shared_ptr<FunctionCall>& getFunctionCall() const { return m_call; }

private:
    [[maybe_unused]] Context* m_context; // kept for the calls still to come on this instance
    std::shared_ptr<MaterialInstanceProxy> m_proxy;
    std::shared_ptr<FunctionCall> m_call;
};

} // namespace Ptv::IRay
