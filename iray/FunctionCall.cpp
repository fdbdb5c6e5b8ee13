/*
 * Represents a call of a definition, backed by a material instance that is reached through a
 * proxy. One create function has the manager make the instance under a fresh name, the other
 * builds it directly under a given name. Name, parameters and return value are all asked of the
 * instance the proxy holds at that moment, so each query copes with there being none. The return
 * type alone is read from the database, in a transaction of its own.
 */
#include "iray/FunctionCall.h"

#include "iray/Definition.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/TransactionGuard.h"
#include "iray/TypeConversion.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

#include <QPointer>

namespace Ptv::IRay {

// Inside the class, Data means this struct, which is why the argument vectors spell out
// Ptv::IRay::Data.
class FunctionCall::Data
{
public:
    // Held weakly, so it turns null once the context is destroyed; getReturnType tests for that.
    QPointer<Context> context;
    std::shared_ptr<Definition> definition;
    std::shared_ptr<MaterialInstanceProxy> proxy;
};

FunctionCall::FunctionCall(Context* context, std::shared_ptr<Definition> definition,
                           std::shared_ptr<MaterialInstanceProxy> proxy)
    : m_data(new Data{context, std::move(definition), std::move(proxy)})
{
}

FunctionCall::~FunctionCall()
{
    delete m_data;
}

FunctionCall::SPtr FunctionCall::create(Context* const& context, const std::shared_ptr<Definition>& definition,
                                        const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    if (!context)
        return {};
    // The locked pointers keep database and manager alive until the call has been made.
    std::shared_ptr<Database> database = context->getDatabase().lock();
    std::shared_ptr<MaterialInstanceMgr> manager = context->getMaterialInstanceMgr().lock();
    if (!database || !manager)
        return {};
    const std::string key = database->makeUniqueElementName("function_call");
    std::shared_ptr<MaterialInstanceProxy> proxy = manager->createMaterialInstance(key, definition, arguments);
    if (!proxy)
        return {};
    return std::make_shared<FunctionCall>(context, definition, std::move(proxy));
}

FunctionCall::SPtr FunctionCall::create(Context* const& context, const std::string& name,
                                        const std::shared_ptr<Definition>& definition,
                                        const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    // This path bypasses the manager: the instance is built here and wrapped in a proxy of its
    // own, and the caller is responsible for the name.
    auto instance = std::make_shared<MaterialInstance>(context, name, definition, arguments);
    // Without an element there is no call to hand out.
    if (!instance->getParametersController())
        return {};
    return std::make_shared<FunctionCall>(context, definition, std::make_shared<MaterialInstanceProxy>(instance));
}

std::string FunctionCall::getName() const
{
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getName() : std::string();
}

const std::shared_ptr<Definition>& FunctionCall::getDefinition() const
{
    return m_data->definition;
}

// Asks the proxy anew each time, so callers see its current instance; null without a proxy or an
// instance.
std::shared_ptr<MaterialInstance> FunctionCall::getMaterialInstance() const
{
    return m_data->proxy ? m_data->proxy->getMaterialInstance() : nullptr;
}

const std::shared_ptr<MaterialInstanceProxy>& FunctionCall::getProxy() const
{
    return m_data->proxy;
}

std::shared_ptr<ParametersController> FunctionCall::getParametersController() const
{
    const MaterialInstance::SPtr instance = getMaterialInstance();
    return instance ? instance->getParametersController() : nullptr;
}

// Empty when the instance, the context or a valid transaction is missing, or when the element is
// not a function call.
Type::SPtr FunctionCall::getReturnType() const
{
    const MaterialInstance::SPtr instance = getMaterialInstance();
    if (!instance || !m_data->context)
        return {};
    TransactionGuard guard = TransactionGuard::plain(*m_data->context);
    if (!guard.isValid())
        return {};
    // The handles are declared after the guard and so are released before it ends, in reverse
    // order of declaration.
    rsdk::Handle<const rsdk::IInterface> element(guard->access(instance->getName().c_str()));
    auto call = element.as<const rsdk::IFunction_call>();
    if (!call)
        return {};
    rsdk::Handle<const rsdk::IType> type(call->get_return_type());
    return convertIType(*m_data->context, type.get());
}

ReturnValue FunctionCall::getReturnValue() const
{
    const MaterialInstance::SPtr instance = getMaterialInstance();
    if (!instance)
        return {};
    ReturnValue result;
    // The two halves have different sources: the type comes from the database element, the
    // annotations from the instance. The type may be empty while annotations are present.
    result.type = getReturnType();
    result.annotations = instance->getReturnValue().annotations;
    return result;
}

} // namespace Ptv::IRay
