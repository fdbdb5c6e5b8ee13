/*
 * Implements a value that refers to a function-call element by name only, so copying or changing
 * the value leaves the database alone. The name is resolved when a definition or call is asked
 * for: the element is read in a transaction, its definition name is converted, and the context's
 * function definition manager looks that up. Nothing found is remembered, so a later call can give
 * another answer.
 */
#include "iray/MDLCall.h"

#include "iray/ElementAccess.h"
#include "iray/FunctionCall.h"
#include "iray/FunctionDefinition.h"
#include "iray/FunctionDefinitionMgr.h"
#include "iray/MDLNames.h"
#include "iray/MDLTypeCall.h"
#include "iray/TransactionGuard.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

MDLCall::MDLCall(Type::SPtr type, std::string name) : Data(std::move(type)), m_name(std::move(name))
{
}

std::shared_ptr<MDLCall> MDLCall::create(Type::SPtr type)
{
    return std::make_shared<MDLCall>(std::move(type));
}

std::shared_ptr<MDLCall> MDLCall::create(Type::SPtr type, const std::string& name)
{
    return std::make_shared<MDLCall>(std::move(type), name);
}

std::shared_ptr<MDLCall> MDLCall::create(const std::string& name)
{
    return create(MDLTypeCall::create(), name);
}

std::shared_ptr<MDLCall> MDLCall::create()
{
    return create(MDLTypeCall::create(), std::string());
}

std::shared_ptr<FunctionDefinition> MDLCall::getFunctionDefinition(Context& context) const
{
    if (m_name.empty())
        return nullptr;
    std::string definition;
    {
        const TransactionGuard guard = TransactionGuard::plain(context);
        const ElementAccess access(guard.get(), m_name, nullptr, false);
        if (access.getElementType() == rsdk::ELEMENT_TYPE_FUNCTION_CALL)
            definition = toMDLDatabaseName(access.getDefinitionName());
    }
    const auto definitions = context.getFunctionDefinitionMgr().lock();
    // Takes the first overload registered under the name.
    return definitions && !definition.empty() ? definitions->getFunctionDefinitions(definition) : nullptr;
}

std::shared_ptr<FunctionCall> MDLCall::createFunctionCall(Context& context) const
{
    if (m_name.empty())
        return nullptr;
    const std::shared_ptr<FunctionDefinition> definition = getFunctionDefinition(context);
    if (!definition)
        return nullptr;
    Context* const current = &context;
    return FunctionCall::create(current, m_name, definition);
}

// Clears the name only; the type stays.
void MDLCall::reset()
{
    m_name.clear();
}

std::string MDLCall::toString() const
{
    return m_name;
}

// Accepts any text without checking that such an element exists; a wrong name shows only when the
// definition is looked up.
bool MDLCall::fromString(const std::string& text)
{
    m_name = text;
    return true;
}

Data::SPtr MDLCall::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return create(getType()->cloneWithModifier(factory, modifier), m_name);
}

Data::SPtr MDLCall::clone() const
{
    // The copy names the same element; the element itself is not duplicated.
    return create(getType(), m_name);
}

} // namespace Ptv::IRay
