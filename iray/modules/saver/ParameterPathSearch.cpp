#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/DefinitionInstance.h"

#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/Mdl.h"

namespace Ptv::IRay {

namespace {

std::string joinedPath(const std::string& pathSoFar, const std::string& name)
{
    return pathSoFar.empty() ? name : pathSoFar + "." + name;
}

std::string ownerName(const ExposedParameter& parameter)
{
    return parameter.owner ? parameter.owner->getName() : std::string();
}

} // namespace

bool MDLModuleSaver::findParameterPaths(rsdk::ITransaction* transaction, const DefinitionInstance& material,
                                        const std::vector<ExposedParameter>& parameters,
                                        std::vector<ExposedParameter>& out) const
{
    if (!transaction)
        return false;
    const std::string name = material.getName();
    const rsdk::Handle<const rsdk::IInterface> access(transaction->access(name.c_str()));
    const auto element = rsdk::queryInterface<const rsdk::IScene_element>(access.get());
    if (!element)
        return false;
    for (const ExposedParameter& parameter : parameters)
        findParameterPath(transaction, element.get(), parameter, std::string(), out);
    return true;
}

bool MDLModuleSaver::findParameterPath(rsdk::ITransaction* transaction, const rsdk::IScene_element* element,
                                       const ExposedParameter& parameter, const std::string& pathSoFar,
                                       std::vector<ExposedParameter>& out) const
{
    const auto material = rsdk::queryInterface<const rsdk::IMaterial_instance>(element);
    const auto call = material ? rsdk::Handle<const rsdk::IFunction_call>()
                               : rsdk::queryInterface<const rsdk::IFunction_call>(element);
    const rsdk::IInstance_base* instance =
        material ? static_cast<const rsdk::IInstance_base*>(material.get()) : call.get();
    if (!instance)
        return true;
    const char* elementName = transaction->name_of(element);
    const std::string name = elementName ? elementName : "";
    if (parameter.owner && ownerName(parameter) == name) {
        for (const ExposedParameter& found : out)
            if (ownerName(found) == name && found.parameterName == parameter.parameterName)
                return true;
        ExposedParameter copy = parameter;
        copy.parameterPath = joinedPath(pathSoFar, parameter.parameterName);
        out.push_back(std::move(copy));
        return true;
    }
    const rsdk::Handle<const rsdk::IExpression_list> arguments(instance->get_arguments());
    if (!arguments)
        return false;
    for (std::size_t i = 0; i < instance->get_parameter_count(); ++i) {
        const char* parameterName = instance->get_parameter_name(i);
        if (!parameterName)
            continue;
        const rsdk::Handle<const rsdk::IExpression> argument(arguments->get_expression(parameterName));
        if (!argument)
            continue;
        if (argument->get_kind() == rsdk::IExpression::EK_DIRECT_CALL) {
            log("Fail to find Parameter Path from Direct Call", 1);
            continue;
        }
        if (argument->get_kind() != rsdk::IExpression::EK_CALL)
            continue;
        const auto callExpression = rsdk::queryInterface<const rsdk::IExpression_call>(argument.get());
        const char* called = callExpression ? callExpression->get_call() : nullptr;
        if (!called)
            continue;
        const rsdk::Handle<const rsdk::IInterface> access(transaction->access(called));
        const auto calledElement = rsdk::queryInterface<const rsdk::IScene_element>(access.get());
        if (!calledElement) {
            log("Called Database Element '" + std::string(called) + "' not found", 1);
            continue;
        }
        if (!findParameterPath(transaction, calledElement.get(), parameter, joinedPath(pathSoFar, parameterName), out))
            log("Fail to find Parameter Path from Call", 1);
    }
    return true;
}

} // namespace Ptv::IRay
