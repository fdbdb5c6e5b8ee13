/*
 * Reads an element's parameters into a table at construction, then answers later questions from
 * that table or from the renderer. Construction has a fixed order: the element kind is read and
 * the table filled under one transaction guard, default textures are cloned after that guard is
 * gone, and annotations are attached last. The kind then steers the renderer queries, with
 * definitions going through ElementReadAccess and instances through ElementAccess. Table indices
 * and renderer indices can differ, because a parameter without a type is left out of the table.
 */
#include "iray/materials/ParametersController.h"

#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/ParametersControllerImpl.h"
#include "iray/runtime/Context.h"
#include "iray/types/ExpressionConversion.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTextureReference.h"
#include "iray/types/TypeConversion.h"

namespace Ptv::IRay {

namespace {

/// A texture parameter's default texture and the parameter's name.
struct TextureBinding
{
    // Kept as a name, so no renderer handle has to outlive the transaction guard between reading
    // the default and cloning the texture.
    std::string texture;
    std::string parameter;
};

/// The database name of the texture a default expression names, empty when
/// none.
std::string defaultTexture(Context& context, const rsdk::IExpression_list* defaults, const std::string& parameter)
{
    if (!defaults)
        return std::string();
    const rsdk::Handle<const rsdk::IExpression> expression(defaults->get_expression(parameter.c_str()));
    // An expression that converts to other data, or to nothing, fails the cast and counts as no
    // default texture.
    const auto texture = std::dynamic_pointer_cast<MDLTextureReference>(expressionToData(context, expression.get()));
    return texture ? texture->getValue() : std::string();
}

/// Appends the parameters of count, types and names to the table;
/// texture parameters whose definition default names a texture are bound.
template<class Access>
void fillTable(Context& context, ParameterTable& table, const Access& access, const ElementReadAccess& definition,
               std::vector<TextureBinding>& bindings)
{
    // For an instance, the count, names and types come from the instance while the defaults come
    // from its definition. For a definition both arguments are the same object.
    const std::uint64_t count = access.getParameterCount();
    table.reserve(static_cast<std::size_t>(count));
    const rsdk::Handle<const rsdk::IType_list> types = access.getParameterTypes();
    const rsdk::Handle<const rsdk::IExpression_list> defaults = definition.getDefaults();
    // Without a type list the loop never runs and the table stays empty.
    for (std::uint64_t i = 0; types && i < count; ++i) {
        const rsdk::Handle<const rsdk::IType> type(types->get_type(static_cast<std::size_t>(i)));
        // Later parameters move up by one: if the type at 1 is missing among 0, 1 and 2, renderer
        // parameter 2 lands at table index 1.
        if (!type)
            continue;
        auto parameter = std::make_shared<Parameter>(access.getParameterName(i), convertIType(context, type.get()));
        if (parameter->isTexture()) {
            const std::string texture = defaultTexture(context, defaults.get(), parameter->getName());
            if (!texture.empty())
                bindings.push_back({texture, parameter->getName()});
        }
        // Comes last because the move leaves the local pointer empty, and the texture check above
        // still needs it.
        table.append(std::move(parameter));
    }
}

} // namespace

ParametersController::ParametersController(Context& context, const std::string& elementName)
    : d(std::make_unique<Impl>())
{
    d->context = &context;
    d->elementName = elementName;
    d->table = std::make_shared<ParameterTable>();
    std::vector<TextureBinding> bindings;
    {
        const TransactionGuard guard = TransactionGuard::plain(context);
        if (guard.isValid()) {
            const rsdk::Handle<const rsdk::IInterface> element(guard->access(elementName.c_str()));
            if (const auto scene = element.as<const rsdk::IScene_element>())
                d->elementKind = scene->get_element_type();
        }
        if (d->isDefinition()) {
            const ElementReadAccess definition(guard.get(), elementName, nullptr);
            fillTable(context, *d->table, definition, definition, bindings);
        } else if (d->isInstance()) {
            const ElementAccess instance(guard.get(), elementName, nullptr, false);
            const std::string definitionName = instance.getDefinitionName();
            if (!definitionName.empty()) {
                const ElementReadAccess definition(guard.get(), definitionName, nullptr);
                // The kind is checked before any default is read. An instance whose definition
                // name leads to another kind of element, or is empty, ends with an empty table.
                if (definition.getElementType() == rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION
                    || definition.getElementType() == rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION)
                    fillTable(context, *d->table, instance, definition, bindings);
            }
        }
    }
    // Each bound parameter holds a copy of its default texture, never the
    // default itself.
    for (const TextureBinding& binding : bindings) {
        const Texture::SPtr copy = Texture(context, binding.texture).clone();
        // Looked up by name because the binding holds no index; with duplicate names the first
        // parameter receives the texture. If the clone fails, the parameter is left without one.
        if (const auto parameter = d->table->findParameter(binding.parameter); parameter && copy)
            parameter->setTexture(copy);
    }
    for (const auto& parameter : *d->table) {
        auto annotations = AnnotationsController::createForParameter(context, elementName, parameter->getName());
        // Must happen before the pointer is moved into the parameter below. A texture parameter
        // "diffuse" without any usage annotation is given the usage "diffuse", so
        // getParametersByUsage can find it under its own name.
        if (parameter->isTexture())
            addDefaultUsage(annotations, parameter->getName());
        parameter->setAnnotations(std::move(annotations));
    }
}

ParametersController::~ParametersController() = default;

const std::shared_ptr<ParameterTable>& ParametersController::getParameters() const
{
    return d->table;
}

Parameter::SPtr ParametersController::getParameter(std::size_t index) const
{
    // The index is a table position and is tested first, because at() throws when it is out of
    // range; the caller gets null instead.
    return index < d->table->size() ? d->table->at(index) : nullptr;
}

Parameter::SPtr ParametersController::getParameter(const std::string& name) const
{
    return d->table->findParameter(name);
}

std::int32_t ParametersController::getParameterIndex(const std::string& name) const
{
    return d->table->indexOfParameter(name);
}

std::vector<Parameter::SPtr> ParametersController::getParametersByUsage(const std::string& usage) const
{
    std::vector<Parameter::SPtr> found;
    for (const auto& parameter : *d->table) {
        // Only the single usage from getUsage is compared, not the list from getUsages. An empty
        // argument therefore matches the parameters that have no usage.
        if (parameter->getUsage() == usage)
            found.push_back(parameter);
    }
    return found;
}

std::string ParametersController::getParameterUsage(std::size_t index) const
{
    return index < d->table->size() ? d->table->at(index)->getUsage() : std::string();
}

std::uint64_t ParametersController::getParameterCount() const
{
    // A context that is gone gives 0 here, although the table built at construction can still be
    // read.
    if (!d->context)
        return 0;
    // The renderer's own count includes parameters that were left out of the table, so it can be
    // larger than the table's size. Use it to bound renderer indices, not table indices.
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    if (d->isDefinition())
        return ElementReadAccess(guard.get(), d->elementName, d->context->getMdlFactory()).getParameterCount();
    if (d->isInstance())
        return ElementAccess(guard.get(), d->elementName, d->context->getMdlFactory(), false).getParameterCount();
    return 0;
}

std::string ParametersController::getParameterName(std::size_t index) const
{
    if (!d->context)
        return std::string();
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    if (d->isDefinition())
        return ElementReadAccess(guard.get(), d->elementName, d->context->getMdlFactory()).getParameterName(index);
    // The index is the renderer's position, as in getParameterType and isParameterEnabled, and is
    // passed on without a range check here.
    if (d->isInstance())
        return ElementAccess(guard.get(), d->elementName, d->context->getMdlFactory(), false).getParameterName(index);
    return std::string();
}

Type::SPtr ParametersController::getParameterType(std::size_t index) const
{
    if (!d->context)
        return nullptr;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    // Declared outside the branches so that its handle keeps the list after the temporary access
    // object is destroyed at the end of its statement.
    rsdk::Handle<const rsdk::IType_list> types;
    if (d->isDefinition())
        types = ElementReadAccess(guard.get(), d->elementName, d->context->getMdlFactory()).getParameterTypes();
    else if (d->isInstance())
        types = ElementAccess(guard.get(), d->elementName, d->context->getMdlFactory(), false).getParameterTypes();
    // An element that is neither definition nor instance leaves the list empty, which ends as a
    // null type.
    const rsdk::Handle<const rsdk::IType> type(types ? types->get_type(index) : nullptr);
    return type ? convertIType(*d->context, type.get()) : nullptr;
}

bool ParametersController::isParameterEnabled(std::size_t index) const
{
    // Without a context there is no evaluator to ask, so the parameter counts as enabled, just as
    // for a definition.
    if (!d->context || !d->isInstance())
        return true;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    const ElementAccess access(guard.get(), d->elementName, d->context->getMdlFactory(), false);
    return access.isParameterEnabled(index, d->context->getMdlEvaluator());
}

const std::string& ParametersController::getElementName() const
{
    return d->elementName;
}

std::int32_t ParametersController::getElementKind() const
{
    return d->elementKind;
}

void addDefaultUsage(const AnnotationsController::SPtr& annotations, const std::string& parameterName)
{
    // A null controller is accepted and ignored. Either annotation already present stops the
    // default, so a usage set by the material is not overwritten.
    if (!annotations || annotations->hasAnnotation("::anno::usage(string)")
        || annotations->hasAnnotation("::ptv::base::annotations::sampler_usage(string,string)"))
        return;
    // The argument can only be set on an annotation that exists, so a failed add ends here.
    if (!annotations->addAnnotation("::anno::usage(string)"))
        return;
    annotations->setAnnotationArgument("::anno::usage(string)", "hint", MDLString::create(parameterName));
}

} // namespace Ptv::IRay
