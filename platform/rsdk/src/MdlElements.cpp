/*
 * Gives callers interface views onto modules, definitions, function calls and material instances,
 * backed by elements that share constant descriptions. An element's `makeView` picks the view
 * class, and the view reaches back through its element to the description for nearly all it
 * reports. Creating a call or instance goes from a definition view through `instantiate`, which
 * matches the arguments, clones them into a list of its own and returns an unnamed, editable view
 * of a new element. After that the argument list is the only part `set_argument` changes, so
 * `clone` copies the list and shares the description.
 */
#include "platform/rsdk/src/MdlElements.h"

#include "platform/rsdk/src/CompiledMaterial.h"
#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/TypeViews.h"

namespace rsdk::impl {

namespace {

// The pointer leads into the string passed in, so that string must outlive its use; a temporary
// would leave it dangling.
const char* orNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// With two texts, index 1 gives the second and index 2 gives null. The pointer is borrowed from
// the vector.
const char* textAt(const std::vector<std::string>& texts, std::size_t index)
{
    return index < texts.size() ? texts[index].c_str() : nullptr;
}

/// Whether an argument of the type may be set on a parameter of the type:
/// the same type, an array for a deferred-size array of its element, or
/// what `compatibility` accepts; no numeric conversion.
bool argumentTypeMatches(const TypeRef& argument, const TypeRef& parameter)
{
    // A null parameter type stands for a generic parameter and takes whatever comes, even an
    // argument without a type, which is why this test precedes the one on `source`.
    if (!parameter)
        return true;
    const TypeRef source = stripAliases(argument);
    const TypeRef target = stripAliases(parameter);
    if (!source)
        return false;
    // Aliases are gone from both sides here, so an alias of a type and the type itself count as
    // equal.
    if (compareTypes(source, target) == 0)
        return true;
    // `float[3]` fits a deferred-size `float[]`, but `int[3]` does not: the element types must be
    // equal and `compatibility` is not asked. Two arrays of fixed, different sizes skip this
    // branch and are left to the test below.
    if (source->kind == IType::TK_ARRAY && target->kind == IType::TK_ARRAY && !target->immediate)
        return compareTypes(stripAliases(source->element), stripAliases(target->element)) == 0;
    return compatibility(source, target) >= 0;
}

// Read-only view of a module. Texts are pointers into the shared description, not copies, and an
// index past the end gives null instead of failing.
class ModuleView final : public ElementView<IModule>
{
public:
    ModuleView(std::shared_ptr<ElementData> data, std::string name, bool editable)
        : ElementView(std::move(data), std::move(name), editable)
    {
    }

    const char* get_mdl_name() const override { return desc().mdlName.c_str(); }
    const char* get_filename() const override { return orNull(desc().fileName); }
    bool is_standard_module() const override { return desc().standard; }
    std::size_t get_import_count() const override { return desc().imports.size(); }
    const char* get_import(std::size_t index) const override { return textAt(desc().imports, index); }
    std::size_t get_function_count() const override { return desc().functions.size(); }
    const char* get_function(std::size_t index) const override
    {
        return index < desc().functions.size() ? desc().functions[index]->name.c_str() : nullptr;
    }
    std::size_t get_material_count() const override { return desc().materials.size(); }
    const char* get_material(std::size_t index) const override
    {
        return index < desc().materials.size() ? desc().materials[index]->name.c_str() : nullptr;
    }
    std::size_t get_resources_count() const override { return desc().resources.size(); }
    const IValue_resource* get_resource(std::size_t index) const override
    {
        return index < desc().resources.size() ? retained(desc().resources[index].get()) : nullptr;
    }
    const IArray* get_function_overloads(const char* name, const IExpression_list* arguments) const override
    {
        if (!name)
            return nullptr;
        // A name written from the root, such as `::a::f`, becomes `mdl::a::f`, the form in which
        // the description keeps its names. A name that starts with `mdl::` already is left alone.
        std::string key = name;
        if (key.rfind("::", 0) == 0)
            key = "mdl" + key;
        const ModuleDesc& module = desc();
        // The builtins carry no module part in their names, so `mdl::` alone is their prefix. For
        // other modules the closing `::` matters: without it a module `mdl::a` would also claim
        // names of `mdl::ab`.
        const std::string prefix = module.mdlName == "::<builtins>" ? std::string("mdl::") : module.name + "::";
        // A name outside this module gives null, while a name inside it that nothing matches gives
        // an empty array further down.
        if (key.rfind(prefix, 0) != 0)
            return nullptr;
        std::vector<const DefinitionDesc*> candidates;
        // A parenthesis means that the name carries a signature and selects one definition at
        // most. A bare name selects its whole overload set.
        if (key.find('(') != std::string::npos) {
            if (const DefinitionDesc* found = module.findFunction(key))
                candidates.push_back(found);
            else if (const DefinitionDesc* material = module.findMaterial(key))
                candidates.push_back(material);
        } else {
            const auto found = module.overloads.find(key);
            if (found != module.overloads.end())
                candidates = found->second;
        }
        std::vector<std::string> exact;
        std::vector<std::string> fitting;
        // Zero from `matchArguments` is an exact match, a positive result a looser one and a
        // negative one drops the candidate. Results 2, 0 and -1 for three candidates thus list the
        // second, then the first. Without arguments each candidate counts as exact and the order
        // stays as found.
        for (const DefinitionDesc* candidate : candidates) {
            const DefinitionDesc& definition = *candidate;
            const int fit = arguments ? definition.matchArguments(arguments) : 0;
            if (fit == 0)
                exact.push_back(definition.name);
            else if (fit > 0)
                fitting.push_back(definition.name);
        }
        exact.insert(exact.end(), fitting.begin(), fitting.end());
        return makeStringArray(exact);
    }

    // The cast is unchecked and relies on views of this class being made only by
    // `ModuleElement::makeView`, with `self` owning that same element.
    const ModuleDesc& desc() const { return *static_cast<const ModuleElement&>(*data()).desc(); }
};

// Common part of the function and material definition views. Everything is read from the
// description, so the view holds no state of its own beyond what `ElementView` keeps.
template<class I>
class DefinitionView : public ElementView<I>
{
public:
    DefinitionView(std::shared_ptr<ElementData> data, std::string name, bool editable)
        : ElementView<I>(std::move(data), std::move(name), editable)
    {
    }

    const char* get_module() const override { return desc().module.c_str(); }
    const char* get_mdl_name() const override { return desc().mdlName.c_str(); }
    const char* get_mdl_simple_name() const override { return desc().simpleName.c_str(); }
    bool is_exported() const override { return desc().exported; }
    std::size_t get_parameter_count() const override { return desc().parameters.size(); }
    const char* get_parameter_name(std::size_t index) const override
    {
        return index < desc().parameters.size() ? desc().parameters[index].name.c_str() : nullptr;
    }
    std::int64_t get_parameter_index(const char* name) const override { return desc().parameterIndex(name); }
    const IType_list* get_parameter_types() const override { return retained(desc().parameterTypes.get()); }
    const IExpression_list* get_defaults() const override { return retained(desc().defaults.get()); }
    const IAnnotation_block* get_annotations() const override { return retained(desc().annotations.get()); }
    const IAnnotation_list* get_parameter_annotations() const override
    {
        return retained(desc().parameterAnnotations.get());
    }

    // Gives the shared pointer itself, so that `instantiate` can let a new instance share
    // ownership of the description and outlive this view.
    const std::shared_ptr<const DefinitionDesc>& descPointer() const
    {
        return static_cast<const DefinitionElement&>(*this->data()).desc();
    }
    const DefinitionDesc& desc() const { return *descPointer(); }
};

class FunctionDefinitionView final : public DefinitionView<IFunction_definition>
{
public:
    using DefinitionView::DefinitionView;

    Definition_semantic get_semantic() const override { return desc().semantic; }
    const IType* get_return_type() const override { return makeTypeView(desc().returnType); }
    const IAnnotation_block* get_return_annotations() const override
    {
        return retained(desc().returnAnnotations.get());
    }
    IFunction_call* create_function_call(const IExpression_list* arguments, std::int32_t* errors) const override
    {
        // The downcast holds because `makeView` chooses both this view and the new one by the same
        // `material` flag, here false. A refused instantiation comes through as null.
        return static_cast<IFunction_call*>(instantiate(descPointer(), arguments, errors));
    }
};

class MaterialDefinitionView final : public DefinitionView<IMaterial_definition>
{
public:
    using DefinitionView::DefinitionView;

    IMaterial_instance* create_material_instance(const IExpression_list* arguments,
                                                 std::int32_t* errors) const override
    {
        IInterface* made = instantiate(descPointer(), arguments, errors);
        // The new instance lives in the definition's transaction until it is
        // stored: its calls are compiled there.
        auto* view = const_cast<ElementViewBase*>(viewOf(made));
        // A definition view without a place has no transaction to pass on, and the instance is
        // then returned unplaced.
        ITransaction* transaction = place() ? place()->transaction.get() : nullptr;
        if (view && transaction) {
            // The new instance takes the privacy level of the transaction's scope, or 0 when there
            // is no scope.
            const Handle<IScope> scope(transaction->get_scope());
            view->setPlace(transaction, scope ? scope->get_privacy_level() : 0);
        }
        return static_cast<IMaterial_instance*>(made);
    }
};

// Common part of calls and material instances. Names and types of parameters come from the
// definition, the current arguments from the element, so a changed argument never touches the
// definition.
template<class I>
class InstanceView : public ElementView<I>
{
public:
    InstanceView(std::shared_ptr<ElementData> data, std::string name, bool editable)
        : ElementView<I>(std::move(data), std::move(name), editable)
    {
    }

    std::size_t get_parameter_count() const override { return definition().parameters.size(); }
    const char* get_parameter_name(std::size_t index) const override
    {
        return index < definition().parameters.size() ? definition().parameters[index].name.c_str() : nullptr;
    }
    std::int64_t get_parameter_index(const char* name) const override { return definition().parameterIndex(name); }
    const IType_list* get_parameter_types() const override { return retained(definition().parameterTypes.get()); }
    const IExpression_list* get_arguments() const override { return retained(element().arguments().get()); }
    // Replaces one argument in place. The checks run in a fixed order and the first that fails
    // decides the code, so a null name gives -1 even on a view that is not editable, and an
    // unknown name gives -2 before editability is looked at.
    std::int32_t set_argument(const char* name, const IExpression* expression) override
    {
        // A scripted nonzero result is returned before anything is checked or changed; a scripted
        // 0 goes on to the regular checks.
        int scripted = 0;
        if (Library::get().takeScript(operation(), scripted) && scripted != 0)
            return scripted;
        if (!name || !expression)
            return -1;
        const std::int64_t index = definition().parameterIndex(name);
        if (index < 0)
            return -2;
        if (!this->editable())
            return -4;
        const IExpression::Kind kind = expression->get_kind();
        if (kind != IExpression::EK_CONSTANT && kind != IExpression::EK_CALL)
            return -6;
        const Handle<const IType> argumentType(expression->get_type());
        const TypeRef argument = descOf(argumentType.get());
        const TypeRef& parameter = definition().parameters[static_cast<std::size_t>(index)].type;
        // Tested ahead of the type, so a varying argument for a uniform parameter gives -5 even if
        // the types differ as well. A parameter without a type has no modifiers to test.
        if (parameter && (allModifiers(parameter) & MK_UNIFORM) && (allModifiers(argument) & MK_VARYING))
            return -5;
        if (!argumentTypeMatches(argument, parameter))
            return -3;
        // `element()` is const, but the list behind its handle is not, so the change lands in the
        // element this view shares. Any failure of the list itself is reported as -2.
        return element().arguments()->set_expression(name, expression) == 0 ? 0 : -2;
    }

protected:
    const InstanceElement& element() const { return static_cast<const InstanceElement&>(*this->data()); }
    const DefinitionDesc& definition() const { return *element().definition(); }
    // The name under which `set_argument` asks for a scripted result, different for calls and
    // material instances.
    virtual const char* operation() const = 0;
};

class FunctionCallView final : public InstanceView<IFunction_call>
{
public:
    using InstanceView::InstanceView;
    const char* get_function_definition() const override { return definition().name.c_str(); }
    const IType* get_return_type() const override { return makeTypeView(definition().returnType); }

protected:
    const char* operation() const override { return "IFunction_call::set_argument"; }
};

class MaterialInstanceView final : public InstanceView<IMaterial_instance>
{
public:
    using InstanceView::InstanceView;
    const char* get_material_definition() const override { return definition().name.c_str(); }
    // Neither parameter is read: the element and the transaction of this view are what is passed
    // on to the compilation.
    ICompiled_material* create_compiled_material(std::uint32_t, IMdl_execution_context*) const override
    {
        return compileMaterial(element(), transaction());
    }

protected:
    const char* operation() const override { return "IMaterial_instance::set_argument"; }
};

} // namespace

const std::string& ModuleElement::typeName() const
{
    // A function-local static, because the caller receives a reference that has to stay valid.
    static const std::string name = "Module";
    return name;
}

std::shared_ptr<ElementData> ModuleElement::clone() const
{
    // The description is constant, so original and clone can share it.
    return std::make_shared<ModuleElement>(m_desc);
}

// `self` must be the pointer that owns this element: the view keeps it and casts it back to
// `ModuleElement`.
IInterface* ModuleElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                    bool editable) const
{
    return new ModuleView(self, name, editable);
}

Element_type DefinitionElement::elementType() const
{
    return m_desc->material ? ELEMENT_TYPE_MATERIAL_DEFINITION : ELEMENT_TYPE_FUNCTION_DEFINITION;
}

const std::string& DefinitionElement::typeName() const
{
    static const std::string function = "Function_definition";
    static const std::string material = "Material_definition";
    return m_desc->material ? material : function;
}

std::shared_ptr<ElementData> DefinitionElement::clone() const
{
    return std::make_shared<DefinitionElement>(m_desc);
}

IInterface* DefinitionElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                        bool editable) const
{
    // The flag must pick the class that fits, since callers cast the returned interface without
    // checking it.
    if (m_desc->material)
        return new MaterialDefinitionView(self, name, editable);
    return new FunctionDefinitionView(self, name, editable);
}

InstanceElement::InstanceElement(std::shared_ptr<const DefinitionDesc> definition, Handle<IExpression_list> arguments)
    : m_definition(std::move(definition)), m_arguments(std::move(arguments))
{
}

Element_type InstanceElement::elementType() const
{
    return m_definition->material ? ELEMENT_TYPE_MATERIAL_INSTANCE : ELEMENT_TYPE_FUNCTION_CALL;
}

const std::string& InstanceElement::typeName() const
{
    static const std::string call = "Function_call";
    static const std::string instance = "Material_instance";
    return m_definition->material ? instance : call;
}

// The definition is shared but the list is not: `set_argument` writes into the list, and a shared
// one would carry a change of the clone back to the original.
std::shared_ptr<ElementData> InstanceElement::clone() const
{
    // The list is copied as it is: its names differ already.
    return std::make_shared<InstanceElement>(m_definition,
                                             Handle<IExpression_list>(copyExpressionList(m_arguments.get())));
}

IInterface* InstanceElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                      bool editable) const
{
    if (m_definition->material)
        return new MaterialInstanceView(self, name, editable);
    return new FunctionCallView(self, name, editable);
}

TypeRef InstanceElement::callType() const
{
    // Material instances have one common type, whichever definition they come from.
    if (m_definition->material)
        return predefinedStruct(4);
    // A ternary call has the type of its branches.
    if (!m_definition->returnType && m_definition->semantic == DS_TERNARY && m_arguments) {
        // With a `float` in "true_exp" the call is a `float`. A missing branch, or one without a
        // type, leaves the type unknown and gives null.
        const Handle<const IExpression> branch(m_arguments->get_expression("true_exp"));
        const Handle<const IType> type(branch ? branch->get_type() : nullptr);
        return type ? descOf(type.get()) : nullptr;
    }
    return m_definition->returnType;
}

namespace {

// The array constructor takes values named "0", "1", ... of one type; its
// call gets parameters of those names and returns an array of their number.
IInterface* instantiateArrayConstructor(const std::shared_ptr<const DefinitionDesc>& definition,
                                        const IExpression_list* arguments, std::int32_t* errors)
{
    auto refuse = [errors](std::int32_t code) -> IInterface* {
        if (errors)
            *errors = code;
        return nullptr;
    };
    // Without a value there is no element type to take, so an empty or null list is refused with
    // -4.
    const std::size_t count = arguments ? arguments->get_size() : 0;
    if (count == 0)
        return refuse(-4);
    // Works on a copy, since the definition passed in is shared and each constructor call needs
    // parameters and a return type of its own.
    auto desc = std::make_shared<DefinitionDesc>(*definition);
    desc->parameters.clear();
    Handle<IExpression_list> list(makeExpressionList());
    TypeRef elementType;
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = arguments->get_name(i);
        // Name and position must agree as text: the second value has to be "1", and neither "01"
        // nor "2" will do.
        if (!name || std::to_string(i) != name)
            return refuse(-1);
        Handle<const IExpression> argument(arguments->get_expression(i));
        Handle<const IType> type(argument ? argument->get_type() : nullptr);
        const TypeRef each = descOf(type.get());
        // The first value sets the element type and the later ones must equal it: `float`,
        // `float`, `int` is refused with -2 at the third.
        if (!each || (elementType && compareTypes(each, elementType) != 0))
            return refuse(-2);
        elementType = each;
        desc->parameters.push_back(ParameterDesc{name, each, {}, {}});
        const Handle<IExpression> copy(cloneExpression(argument.get()));
        list->add_expression(name, copy.get());
    }
    // Three `float` values give the type `float[3]`.
    desc->returnType = arrayType(elementType, count);
    // As a written array type, a constructed one is bounded in what it holds.
    if (!typeBoundsError(desc->returnType).empty())
        return refuse(-2);
    desc->finish();
    if (errors)
        *errors = 0;
    auto element = std::make_shared<InstanceElement>(desc, std::move(list));
    // The empty name marks the view as not stored, and it is editable so that arguments can still
    // be set.
    return element->makeView(element, std::string(), true);
}

} // namespace

IInterface* instantiate(const std::shared_ptr<const DefinitionDesc>& definition, const IExpression_list* arguments,
                        std::int32_t* errors)
{
    // Taken apart before the matching, because the parameters of an array constructor follow from
    // its arguments.
    if (definition->semantic == DS_INTRINSIC_DAG_ARRAY_CONSTRUCTOR)
        return instantiateArrayConstructor(definition, arguments, errors);
    if (definition->matchArguments(arguments, errors) < 0)
        return nullptr;
    Handle<IExpression_list> list(makeExpressionList());
    // Walking the parameters, not the arguments, puts the list in parameter order however the
    // caller ordered it. For parameters `a` and `b = 2` with only `a` given, it holds clones of
    // the given `a` and of the default 2.
    for (const ParameterDesc& parameter : definition->parameters) {
        Handle<const IExpression> given(arguments ? arguments->get_expression(parameter.name.c_str()) : nullptr);
        const IExpression* source = given ? given.get() : parameter.defaultValue.get();
        // Cloned so that the instance shares no expression with the caller's list or with the
        // defaults of the definition.
        const Handle<IExpression> copy(cloneExpression(source));
        list->add_expression(parameter.name.c_str(), copy.get());
    }
    auto element = std::make_shared<InstanceElement>(definition, std::move(list));
    return element->makeView(element, std::string(), true);
}

std::shared_ptr<const ModuleDesc> moduleDescOf(const IInterface* element)
{
    const ElementViewBase* view = viewOf(element);
    if (!view)
        return nullptr;
    // A view of some other kind of element fails this cast and gives null. The result shares
    // ownership, so the description stays alive after the view is gone.
    const auto* module = dynamic_cast<const ModuleElement*>(view->data().get());
    return module ? module->desc() : nullptr;
}

} // namespace rsdk::impl
