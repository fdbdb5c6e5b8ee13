#include "platform/rsdk/src/CompiledMaterial.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/Transaction.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rsdk::impl {

namespace {

class CompiledMaterial final : public Object<ICompiled_material>
{
public:
    const IExpression_direct_call* get_body() const override { return retained(body.get()); }
    std::size_t get_temporary_count() const override { return temporaries.size(); }
    const IExpression* get_temporary(std::size_t index) const override
    {
        return index < temporaries.size() ? retained(temporaries[index].get()) : nullptr;
    }

    Handle<const IExpression_direct_call> body;
    std::vector<Handle<const IExpression>> temporaries;
};

/// Walks the tree twice: once to count how often each element is called,
/// once to build the compiled expressions.
class MaterialCompiler
{
public:
    MaterialCompiler(Transaction* transaction, CompiledMaterial& result)
        : m_transaction(transaction), m_result(result)
    {
    }

    /// Counts the calls below the arguments; false for a missing element or
    /// a cycle.
    bool count(const IExpression_list& arguments)
    {
        for (std::size_t i = 0; i < arguments.get_size(); ++i) {
            const Handle<const IExpression> argument(arguments.get_expression(i));
            const auto call = argument.as<const IExpression_call>();
            if (!call)
                continue;
            const std::string name = call->get_call() ? call->get_call() : "";
            if (m_open.count(name))
                return false;
            if (m_uses[name]++ > 0)
                continue;
            const InstanceElement* element = find(name);
            if (!element)
                return false;
            m_open.insert(name);
            if (!count(*element->arguments()))
                return false;
            m_open.erase(name);
        }
        return true;
    }

    Handle<const IExpression_list> compileArguments(const IExpression_list& arguments)
    {
        Handle<IExpression_list> list(makeExpressionList());
        for (std::size_t i = 0; i < arguments.get_size(); ++i) {
            const Handle<const IExpression> argument(arguments.get_expression(i));
            const Handle<const IExpression> compiled = compile(argument.get());
            if (!compiled)
                return {};
            list->add_expression(arguments.get_name(i), compiled.get());
        }
        return Handle<const IExpression_list>(std::move(list));
    }

private:
    const InstanceElement* find(const std::string& name)
    {
        if (!m_transaction)
            return nullptr;
        const auto data = m_transaction->find(name);
        const auto* element = dynamic_cast<const InstanceElement*>(data.get());
        if (element)
            m_elements[name] = data;
        return element;
    }

    Handle<const IExpression> compile(const IExpression* expression)
    {
        const auto call = queryInterface<const IExpression_call>(expression);
        if (!call)
            return Handle<const IExpression>(cloneExpression(expression));
        const std::string name = call->get_call() ? call->get_call() : "";
        const auto known = m_temporaryOf.find(name);
        const auto found = m_elements.find(name);
        if (found == m_elements.end())
            return {};
        const auto& element = static_cast<const InstanceElement&>(*found->second);
        if (known != m_temporaryOf.end())
            return Handle<const IExpression>(makeTemporary(element.callType(), known->second));
        const Handle<const IExpression_list> arguments = compileArguments(*element.arguments());
        if (!arguments)
            return {};
        Handle<const IExpression> direct(
            makeDirectCall(element.definition()->name, element.callType(), arguments.get()));
        if (m_uses[name] < 2)
            return direct;
        const std::size_t index = m_result.temporaries.size();
        m_result.temporaries.push_back(direct);
        m_temporaryOf.emplace(name, index);
        return Handle<const IExpression>(makeTemporary(element.callType(), index));
    }

    Transaction* m_transaction;
    CompiledMaterial& m_result;
    std::unordered_map<std::string, std::size_t> m_uses;
    std::unordered_set<std::string> m_open;
    std::unordered_map<std::string, std::shared_ptr<ElementData>> m_elements;
    std::unordered_map<std::string, std::size_t> m_temporaryOf;
};

} // namespace

ICompiled_material* compileMaterial(const InstanceElement& instance, Transaction* transaction)
{
    Handle<CompiledMaterial> result(new CompiledMaterial());
    MaterialCompiler compiler(transaction, *result);
    if (!compiler.count(*instance.arguments()))
        return nullptr;
    const Handle<const IExpression_list> arguments = compiler.compileArguments(*instance.arguments());
    if (!arguments)
        return nullptr;
    result->body = Handle<const IExpression_direct_call>(
        makeDirectCall(instance.definition()->name, instance.callType(), arguments.get()));
    return result.detach();
}

} // namespace rsdk::impl
