#pragma once

#include "iray/materials/ReturnValue.h"
#include "iray/types/Data.h"
#include "iray/types/Type.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;
class Definition;
class MaterialInstance;
class MaterialInstanceProxy;
class ParametersController;

/// One call of a function definition: the definition and the proxy of the
/// instance that wraps the call's element.
class FunctionCall
{
public:
    using SPtr = std::shared_ptr<FunctionCall>;

    FunctionCall(Context* context, std::shared_ptr<Definition> definition,
                 std::shared_ptr<MaterialInstanceProxy> proxy);
    FunctionCall(const FunctionCall&) = delete;
    FunctionCall& operator=(const FunctionCall&) = delete;
    ~FunctionCall();

    /// A call registered with the context's material instance manager under
    /// a new "function_call" key; empty when the call cannot be made.
    static SPtr create(Context* const& context, const std::shared_ptr<Definition>& definition,
                       const std::vector<Ptv::IRay::Data::SPtr>& arguments = {});
    /// A call over the element of that name (wrapped when it exists, made
    /// from the definition otherwise); empty when there is no element.
    static SPtr create(Context* const& context, const std::string& name, const std::shared_ptr<Definition>& definition,
                       const std::vector<Ptv::IRay::Data::SPtr>& arguments = {});

    std::string getName() const;
    const std::shared_ptr<Definition>& getDefinition() const;
    std::shared_ptr<MaterialInstance> getMaterialInstance() const;
    const std::shared_ptr<MaterialInstanceProxy>& getProxy() const;
    std::shared_ptr<ParametersController> getParametersController() const;
    Type::SPtr getReturnType() const;
    ReturnValue getReturnValue() const;

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
