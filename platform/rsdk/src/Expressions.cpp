/*
 * Implements expressions, expression lists and annotations as reference-counted objects, together
 * with their copying. Other code reaches the classes through the make, copy and clone functions,
 * since the classes sit in an unnamed namespace. Objects keep what they are given by handle, so
 * one expression can be in several lists, and getters that return held objects hand out a new
 * reference. A direct call holds a list and a list holds expressions, which makes trees; releasing
 * one goes through releaseFlat and its thread-local pointer.
 */
#include "platform/rsdk/src/Expressions.h"

#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeViews.h"
#include "platform/rsdk/src/Values.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rsdk::impl {

namespace {

/// The expressions whose release is put off while an outer release runs on
/// this thread, or null when none runs. The library is loaded at run time;
/// in the initial-exec model the pointer lives in the thread's static TLS
/// block rather than in one the loader allocates on first use, which the
/// leak checker of the sanitizer builds does not always walk safely.
__attribute__((tls_model("initial-exec"))) thread_local std::vector<Handle<const IExpression>>* deferredReleases =
    nullptr;

/// Releases the expressions one after the other instead of inside one
/// another: a list released while this runs hands its expressions to the
/// outer loop, so that the release of a tree of direct calls as deep as a
/// chain of calls makes it takes no deeper a stack than a flat one.
void releaseFlat(std::vector<Handle<const IExpression>> expressions)
{
    // A nested run only queues. For f(g(x)), releasing f's list starts the outer loop with g(x);
    // g's list then lands here, appends x to the outer vector and returns, and the outer loop
    // takes x next.
    if (deferredReleases) {
        for (Handle<const IExpression>& expression : expressions)
            deferredReleases->push_back(std::move(expression));
        return;
    }
    deferredReleases = &expressions;
    while (!expressions.empty()) {
        // The handle is moved out and its slot popped before the release, because the release can
        // append to this same vector, which must not happen while pop_back is destroying one of
        // its elements.
        Handle<const IExpression> next = std::move(expressions.back());
        expressions.pop_back();
        next = {}; // may defer the expressions below it
    }
    // The pointer refers to this call's parameter, so it must be cleared before the call ends.
    deferredReleases = nullptr;
}

// m_value is never null: makeConstant and set_value both refuse null, and get_type relies on that.
// get_value returns the held value itself, so a change made through the mutable form shows
// wherever this expression is shared.
class ConstantExpression final : public Object<IExpression_constant>
{
public:
    explicit ConstantExpression(IValue* value) : m_value(Handle<IValue>::retained(value)) {}
    Kind get_kind() const override { return EK_CONSTANT; }
    const IType* get_type() const override { return m_value->get_type(); }
    const IValue* get_value() const override { return retained(m_value.get()); }
    IValue* get_value() override { return retained(m_value.get()); }
    std::int32_t set_value(IValue* value) override
    {
        if (!value)
            return -1;
        m_value = Handle<IValue>::retained(value);
        return 0;
    }

private:
    Handle<IValue> m_value;
};

// Refers to the called element by name alone and keeps the type it was built with. Nothing is
// looked up here, so get_type does not follow later changes to the element.
class CallExpression final : public Object<IExpression_call>
{
public:
    CallExpression(std::string name, TypeRef type) : m_name(std::move(name)), m_type(std::move(type)) {}
    Kind get_kind() const override { return EK_CALL; }
    const IType* get_type() const override { return makeTypeView(m_type); }
    const char* get_call() const override { return m_name.c_str(); }
    const std::string& name() const { return m_name; }
    const TypeRef& type() const { return m_type; }

private:
    std::string m_name;
    TypeRef m_type;
};

class ParameterExpression final : public Object<IExpression_parameter>
{
public:
    ParameterExpression(TypeRef type, std::size_t index) : m_type(std::move(type)), m_index(index) {}
    Kind get_kind() const override { return EK_PARAMETER; }
    const IType* get_type() const override { return makeTypeView(m_type); }
    std::size_t get_index() const override { return m_index; }
    const TypeRef& type() const { return m_type; }

private:
    TypeRef m_type;
    std::size_t m_index;
};

// Null arguments become a new empty list, so get_arguments has a list to return either way. A
// given list is shared, not copied: entries its holder adds later show up in this call too.
class DirectCallExpression final : public Object<IExpression_direct_call>
{
public:
    DirectCallExpression(std::string definition, TypeRef type, const IExpression_list* arguments)
        : m_definition(std::move(definition)),
          m_type(std::move(type)),
          m_arguments(arguments ? Handle<const IExpression_list>::retained(arguments)
                                : Handle<const IExpression_list>(makeExpressionList()))
    {
    }
    Kind get_kind() const override { return EK_DIRECT_CALL; }
    const IType* get_type() const override { return makeTypeView(m_type); }
    const char* get_definition() const override { return m_definition.c_str(); }
    const IExpression_list* get_arguments() const override { return retained(m_arguments.get()); }

private:
    std::string m_definition;
    TypeRef m_type;
    Handle<const IExpression_list> m_arguments;
};

class TemporaryExpression final : public Object<IExpression_temporary>
{
public:
    TemporaryExpression(TypeRef type, std::size_t index) : m_type(std::move(type)), m_index(index) {}
    Kind get_kind() const override { return EK_TEMPORARY; }
    const IType* get_type() const override { return makeTypeView(m_type); }
    std::size_t get_index() const override { return m_index; }

private:
    TypeRef m_type;
    std::size_t m_index;
};

// m_index gives, for each name, its position in m_entries, so the two must change together.
// Entries are never removed or reordered while the list lives, which keeps the stored positions
// valid.
class ExpressionList final : public Object<IExpression_list>
{
public:
    using Entry = std::pair<std::string, Handle<const IExpression>>;

    ExpressionList() = default;
    /// The entries as they are, whose names differ.
    explicit ExpressionList(std::vector<Entry> entries) : m_entries(std::move(entries))
    {
        m_index.reserve(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
    }

    std::size_t get_size() const override { return m_entries.size(); }
    std::int64_t get_index(const char* name) const override
    {
        if (!name)
            return -1;
        const auto found = m_index.find(name);
        return found == m_index.end() ? -1 : static_cast<std::int64_t>(found->second);
    }
    const char* get_name(std::size_t index) const override
    {
        return index < m_entries.size() ? m_entries[index].first.c_str() : nullptr;
    }
    const IExpression* get_expression(std::size_t index) const override
    {
        return index < m_entries.size() ? retained(m_entries[index].second.get()) : nullptr;
    }
    const IExpression* get_expression(const char* name) const override
    {
        const std::int64_t index = get_index(name);
        return index < 0 ? nullptr : get_expression(static_cast<std::size_t>(index));
    }
    // Replaces the expression and keeps its name and position. A null expression gives -1 and is
    // tested first; a null or unknown name gives -2, because get_index answers -1 for both.
    std::int32_t set_expression(const char* name, const IExpression* expression) override
    {
        if (!expression)
            return -1;
        const std::int64_t index = get_index(name);
        if (index < 0)
            return -2;
        m_entries[static_cast<std::size_t>(index)].second = Handle<const IExpression>::retained(expression);
        return 0;
    }
    std::int32_t add_expression(const char* name, const IExpression* expression) override
    {
        if (!name || !expression)
            return -1;
        // One emplace both tests the name and records the position the entry is about to get: in a
        // list of two, a new name is filed under 2 and then appended as entry 2. A known name
        // gives -2 before m_entries is touched.
        if (!m_index.emplace(name, m_entries.size()).second)
            return -2;
        m_entries.emplace_back(name, Handle<const IExpression>::retained(expression));
        return 0;
    }
    const std::vector<Entry>& entries() const { return m_entries; }

    ~ExpressionList() override
    {
        // Handles are moved out because letting m_entries destroy them would release each
        // expression inside this destructor, going deeper on the stack with every nested direct
        // call. When the members are destroyed, only names and empty handles remain.
        std::vector<Handle<const IExpression>> expressions;
        expressions.reserve(m_entries.size());
        for (Entry& entry : m_entries)
            expressions.push_back(std::move(entry.second));
        releaseFlat(std::move(expressions));
    }

private:
    std::vector<Entry> m_entries;
    /// The position of each name: lookups by name cost the same whatever
    /// the length of the list.
    std::unordered_map<std::string, std::size_t> m_index;
};

class Annotation final : public Object<IAnnotation>
{
public:
    Annotation(std::string name, const IExpression_list* arguments)
        : m_name(std::move(name)),
          m_arguments(arguments ? Handle<const IExpression_list>::retained(arguments)
                                : Handle<const IExpression_list>(makeExpressionList()))
    {
    }
    const char* get_name() const override { return m_name.c_str(); }
    const IExpression_list* get_arguments() const override { return retained(m_arguments.get()); }

private:
    std::string m_name;
    Handle<const IExpression_list> m_arguments;
};

// Keeps annotations in the order they were added and finds them by position only; the same one may
// be added twice.
class AnnotationBlock final : public Object<IAnnotation_block>
{
public:
    std::size_t get_size() const override { return m_annotations.size(); }
    const IAnnotation* get_annotation(std::size_t index) const override
    {
        return index < m_annotations.size() ? retained(m_annotations[index].get()) : nullptr;
    }
    std::int32_t add_annotation(const IAnnotation* annotation) override
    {
        if (!annotation)
            return -1;
        m_annotations.push_back(Handle<const IAnnotation>::retained(annotation));
        return 0;
    }

private:
    std::vector<Handle<const IAnnotation>> m_annotations;
};

} // namespace

IExpression_constant* makeConstant(IValue* value)
{
    return value ? new ConstantExpression(value) : nullptr;
}

IExpression_call* makeCall(std::string name, TypeRef type)
{
    return new CallExpression(std::move(name), std::move(type));
}

IExpression_parameter* makeParameter(TypeRef type, std::size_t index)
{
    return new ParameterExpression(std::move(type), index);
}

IExpression_direct_call* makeDirectCall(std::string definition, TypeRef type, const IExpression_list* arguments)
{
    return new DirectCallExpression(std::move(definition), std::move(type), arguments);
}

IExpression_temporary* makeTemporary(TypeRef type, std::size_t index)
{
    return new TemporaryExpression(std::move(type), index);
}

IExpression_list* makeExpressionList()
{
    return new ExpressionList();
}

IAnnotation* makeAnnotation(std::string name, const IExpression_list* arguments)
{
    return new Annotation(std::move(name), arguments);
}

IAnnotation_block* makeAnnotationBlock()
{
    return new AnnotationBlock();
}

// A null list gives a new empty list. Entries whose expression has no clone are left out, so later
// ones move up: if entry 1 of three is dropped, the former entry 2 becomes entry 1.
IExpression_list* copyExpressionList(const IExpression_list* list)
{
    std::vector<ExpressionList::Entry> entries;
    // Serves only to choose the path below: a list of this class already has distinct names, so
    // its entries can go straight into the constructor.
    const auto* own = dynamic_cast<const ExpressionList*>(list);
    const std::size_t size = list ? list->get_size() : 0;
    entries.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        Handle<const IExpression> expression(list->get_expression(i));
        Handle<IExpression> copy(cloneExpression(expression.get()));
        const char* name = list->get_name(i);
        if (copy && name) // as `add_expression` would refuse them
            entries.emplace_back(name, Handle<const IExpression>(copy.detach()));
    }
    if (own)
        return new ExpressionList(std::move(entries));
    // A list of another making may repeat a name: the first one counts, as
    // adding the entries one by one would have it.
    auto* copy = new ExpressionList();
    // The -2 for a repeated name is ignored on purpose, which leaves the first entry in force.
    // add_expression takes its own reference, so the handles in entries can go afterwards.
    for (const auto& [name, expression] : entries)
        copy->add_expression(name.c_str(), expression.get());
    return copy;
}

// Copies constants, calls and parameters; for other input, null included, the casts fail and the
// result is null. Only a constant has an object below it to copy: a call is rebuilt from its name
// and type, a parameter from its type and index.
IExpression* cloneExpression(const IExpression* expression)
{
    if (const auto* constant = dynamic_cast<const ConstantExpression*>(expression)) {
        Handle<const IValue> value(constant->get_value());
        Handle<IValue> copy(valueOf(value.get())->cloneValue());
        return makeConstant(copy.get());
    }
    if (const auto* call = dynamic_cast<const CallExpression*>(expression))
        return makeCall(call->name(), call->type());
    if (const auto* parameter = dynamic_cast<const ParameterExpression*>(expression))
        return makeParameter(parameter->type(), parameter->get_index());
    return nullptr;
}

} // namespace rsdk::impl
