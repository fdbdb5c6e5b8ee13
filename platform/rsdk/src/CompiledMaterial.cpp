/*
 * Turns a material instance into a compiled material in two passes over its argument tree. The
 * counting pass looks up each called element in the transaction, records how often it is
 * referenced, and refuses missing elements and cycles. The building pass relies on those records:
 * it rewrites the calls from the innermost outwards into direct calls and moves elements
 * referenced more than once into the result's list of temporaries. Both passes share the
 * compiler's maps, so counting has to succeed before building starts.
 */
#include "platform/rsdk/src/CompiledMaterial.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/Transaction.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rsdk::impl {

namespace {

class CompiledMaterial final : public Object<ICompiled_material>
{
public:
    // Hands out a new reference; the material keeps its own.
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
    /// a cycle. The elements being counted are kept on an explicit stack: a
    /// chain of calls is as deep as the graph makes it.
    bool count(const IExpression_list& arguments)
    {
        struct Counting
        {
            const IExpression_list* arguments;
            std::string name;
            // Index of the next argument to look at. It is advanced before a callee is pushed, so
            // the walk resumes behind the call.
            std::size_t next = 0;
        };
        std::vector<Counting> stack{{&arguments, std::string()}};
        while (!stack.empty()) {
            Counting& top = stack.back();
            if (top.next == top.arguments->get_size()) {
                // All arguments of this element are done, so it is no longer on the current path
                // and may be called again from elsewhere without counting as a cycle.
                m_open.erase(top.name);
                stack.pop_back();
                continue;
            }
            const Handle<const IExpression> argument(top.arguments->get_expression(top.next++));
            const auto call = argument.as<const IExpression_call>();
            if (!call)
                continue;
            std::string name = call->get_call() ? call->get_call() : "";
            // An open name is an element whose arguments are still being walked, so meeting it
            // again closes a cycle: with A calling B and B calling A, the second A is refused.
            if (m_open.count(name))
                return false;
            // An element's arguments are walked at its first call only. The count is therefore of
            // places in the graph, not of paths: if B is called twice and B calls C once, B counts
            // 2 and C counts 1, so C needs no temporary of its own.
            if (m_uses[name]++ > 0)
                continue;
            const InstanceElement* element = find(name);
            if (!element)
                return false;
            m_open.insert(name);
            stack.push_back({element->arguments().get(), std::move(name)}); // invalidates `top`
        }
        return true;
    }

    /// The compiled arguments: constants copied, every call of an element a
    /// direct call of its definition over the element's compiled arguments,
    /// or the temporary of an element called from more than one place. The
    /// calls being compiled are kept on an explicit stack.
    Handle<const IExpression_list> compileArguments(const IExpression_list& arguments)
    {
        // One argument list in progress. `next` stays on a call until its callee is finished,
        // because the compiled result is added under that argument's name.
        struct Compiling
        {
            const IExpression_list* arguments;
            Handle<IExpression_list> compiled;
            /// The called element and its name; none for the outermost list.
            const InstanceElement* element = nullptr;
            std::string name;
            std::size_t next = 0;
        };
        std::vector<Compiling> stack;
        stack.push_back({&arguments, Handle<IExpression_list>(makeExpressionList()), nullptr, std::string(), 0});
        while (true) {
            Compiling& top = stack.back();
            if (top.next < top.arguments->get_size()) {
                const Handle<const IExpression> argument(top.arguments->get_expression(top.next));
                const auto call = argument.as<const IExpression_call>();
                if (!call) {
                    const Handle<const IExpression> copy(cloneExpression(argument.get()));
                    if (!copy)
                        return {};
                    top.compiled->add_expression(top.arguments->get_name(top.next++), copy.get());
                    continue;
                }
                std::string name = call->get_call() ? call->get_call() : "";
                // The counting pass has stored the elements it resolved, so the transaction is not
                // asked again and both passes see the same element objects.
                const auto found = m_elements.find(name);
                if (found == m_elements.end())
                    return {};
                const auto& element = static_cast<const InstanceElement&>(*found->second);
                const auto known = m_temporaryOf.find(name);
                // A shared element that is already compiled is not compiled again; this place
                // refers to its temporary.
                if (known != m_temporaryOf.end()) {
                    const Handle<const IExpression> temporary(makeTemporary(element.callType(), known->second));
                    top.compiled->add_expression(top.arguments->get_name(top.next++), temporary.get());
                    continue;
                }
                stack.push_back({element.arguments().get(), Handle<IExpression_list>(makeExpressionList()), &element,
                                 std::move(name)}); // invalidates `top`
                continue;
            }
            // Moved out before the pop destroys the entry; the finished list is needed for the
            // direct call below.
            Compiling done = std::move(top);
            stack.pop_back();
            if (stack.empty())
                return Handle<const IExpression_list>(std::move(done.compiled));
            Handle<const IExpression> compiled(
                makeDirectCall(done.element->definition()->name, done.element->callType(), done.compiled.get()));
            // The first place of a shared element gets the temporary too, not the direct call
            // itself. Callees finish before their callers, so a temporary refers only to
            // temporaries of lower index: if shared B calls shared C, C becomes 0 and B becomes 1.
            if (m_uses[done.name] >= 2) {
                const std::size_t index = m_result.temporaries.size();
                m_result.temporaries.push_back(compiled);
                m_temporaryOf.emplace(done.name, index);
                compiled = Handle<const IExpression>(makeTemporary(done.element->callType(), index));
            }
            Compiling& caller = stack.back();
            // Completes the argument at which the caller was left and moves it on to the next one.
            caller.compiled->add_expression(caller.arguments->get_name(caller.next++), compiled.get());
        }
    }

private:
    const InstanceElement* find(const std::string& name)
    {
        if (!m_transaction)
            return nullptr;
        const auto data = m_transaction->find(name);
        const auto* element = dynamic_cast<const InstanceElement*>(data.get());
        // Keeps the element alive for as long as the compiler: the raw pointer returned here and
        // the argument lists on both stacks depend on it.
        if (element)
            m_elements[name] = data;
        return element;
    }

    Transaction* m_transaction;
    CompiledMaterial& m_result;
    // Number of calls that name each element, filled by count() and read by compileArguments().
    std::unordered_map<std::string, std::size_t> m_uses;
    std::unordered_set<std::string> m_open;
    std::unordered_map<std::string, std::shared_ptr<ElementData>> m_elements;
    std::unordered_map<std::string, std::size_t> m_temporaryOf;
};

} // namespace

// The instance's own name is not marked open at the start. A cycle through it is still found one
// round later: if it calls A and A calls it, the walk enters A, then the instance, and meets A
// again while A is open.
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
    // Ownership passes to the caller; on the earlier returns the handle frees the unfinished
    // material.
    return result.detach();
}

} // namespace rsdk::impl
