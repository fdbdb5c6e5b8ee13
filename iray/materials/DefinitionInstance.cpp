/*
 * Puts material instances and function calls behind one interface. The factories fill either the
 * proxy or the call, and each accessor looks at the call first, then resolves the material
 * instance through the proxy. That instance is fetched anew on each access instead of being
 * stored, and an empty one leads to an empty name, pointer or return value, or to false.
 */
#include "iray/materials/DefinitionInstance.h"

#include "iray/materials/FunctionCall.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/ParametersController.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

namespace Ptv::IRay {

// Takes the pointers as given; the `create` overloads are what ensure that one of proxy and call
// is set.
DefinitionInstance::DefinitionInstance(Context* context, std::shared_ptr<MaterialInstanceProxy> proxy,
                                       std::shared_ptr<FunctionCall> call)
    : m_context(context)
    , m_proxy(std::move(proxy))
    , m_call(std::move(call))
{
}

DefinitionInstance::~DefinitionInstance() = default;

DefinitionInstance::SPtr DefinitionInstance::create(Context* const& context,
                                                    const std::shared_ptr<Definition>& definition,
                                                    const std::vector<Data::SPtr>& arguments)
{
    if (!context || !definition)
        return {};
    // The dynamic type of the definition decides the route: materials go through the manager and
    // end up as a proxy, functions become a call.
    if (std::dynamic_pointer_cast<MaterialDefinition>(definition)) {
        // Both are locked into local shared pointers, which keeps them alive until the instance is
        // made; if either has expired, no name is requested.
        std::shared_ptr<Database> database = context->getDatabase().lock();
        std::shared_ptr<MaterialInstanceMgr> manager = context->getMaterialInstanceMgr().lock();
        if (!database || !manager)
            return {};
        // The given text is only a base: the database makes the element name unique, so several
        // instances of one definition can exist side by side.
        const std::string key = database->makeUniqueElementName("definition_instance_material");
        std::shared_ptr<MaterialInstanceProxy> proxy = manager->createMaterialInstance(key, definition, arguments);
        return proxy ? std::make_shared<DefinitionInstance>(context, std::move(proxy), nullptr) : nullptr;
    }
    if (std::dynamic_pointer_cast<FunctionDefinition>(definition)) {
        FunctionCall::SPtr call = FunctionCall::create(context, definition, arguments);
        return call ? std::make_shared<DefinitionInstance>(context, nullptr, std::move(call)) : nullptr;
    }
    // Reached by a definition that is neither a material nor a function.
    return {};
}

DefinitionInstance::SPtr DefinitionInstance::create(Context* const& context, const std::shared_ptr<FunctionCall>& call)
{
    // Only the call is checked; the context is stored as passed, even when null.
    return call ? std::make_shared<DefinitionInstance>(context, nullptr, call) : nullptr;
}

DefinitionInstance::SPtr DefinitionInstance::create(Context* const& context,
                                                    const std::shared_ptr<MaterialInstanceProxy>& proxy)
{
    return proxy ? std::make_shared<DefinitionInstance>(context, proxy, nullptr) : nullptr;
}

std::string DefinitionInstance::getName() const
{
    if (m_call)
        return m_call->getName();
    // With a call handled above, `getMaterialInstance` can only take its proxy branch here; the
    // same holds in the other accessors.
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getName() : std::string();
}

std::shared_ptr<Definition> DefinitionInstance::getDefinition() const
{
    if (m_call)
        return m_call->getDefinition();
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getDefinition() : nullptr;
}

std::shared_ptr<MaterialInstance> DefinitionInstance::getMaterialInstance() const
{
    // A call is asked for its own material instance, so a result here does not by itself mean that
    // this handle wraps a proxy.
    if (m_call)
        return m_call->getMaterialInstance();
    return m_proxy ? m_proxy->getMaterialInstance() : nullptr;
}

std::shared_ptr<ParametersController> DefinitionInstance::getParametersController() const
{
    if (m_call)
        return m_call->getParametersController();
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getParametersController() : nullptr;
}

ReturnValue DefinitionInstance::getReturnValue() const
{
    if (m_call)
        return m_call->getReturnValue();
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getReturnValue() : ReturnValue();
}

bool DefinitionInstance::getArgument(const std::string& name, Data::SPtr& value) const
{
    const auto controller = getParametersController();
    return controller && controller->getArgument(name, value);
}

bool DefinitionInstance::getDefaultArgument(const std::string& name, Data::SPtr& value) const
{
    // Reads the default from the controller, independent of what `setArgument` has stored on the
    // instance.
    const auto controller = getParametersController();
    return controller && controller->getDefaultValue(name, value);
}

bool DefinitionInstance::setArgument(const std::string& name, const Data::SPtr& value, int /*index*/)
{
    // The two kinds are set at different levels: a call directly in its controller, a material
    // through the instance, whose own handling would be bypassed by going to the controller.
    if (m_call) {
        const auto controller = m_call->getParametersController();
        return controller && controller->setArgument(name, value);
    }
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance && instance->setArgument(name, value);
}

} // namespace Ptv::IRay
