/*
 * Reads a named database element inside one transaction and builds new instances from it when it
 * is a function or material definition. The constructor fetches the element and its kind;
 * functionDefinition() and materialDefinition() turn that into a typed view, and the parameter
 * queries try the one and then the other. instantiate() uses those queries to fill in an argument
 * list when the caller gives none, then asks the definition for a call or a material instance. The
 * instance is returned to the caller and is not stored in the database here.
 */
#include "iray/materials/ElementReadAccess.h"

namespace Ptv::IRay {

ElementReadAccess::ElementReadAccess(rsdk::ITransaction* transaction, const std::string& name,
                                     rsdk::IMdl_factory* mdlFactory)
    : m_transaction(rsdk::Handle<rsdk::ITransaction>::retained(transaction)),
      m_mdlFactory(rsdk::Handle<rsdk::IMdl_factory>::retained(mdlFactory)), m_name(name)
{
    if (m_transaction) {
        rsdk::Handle<const rsdk::IInterface> read(m_transaction->access(m_name.c_str()));
        m_element = read.as<const rsdk::IScene_element>();
    }
    // The kind is fixed at construction. A missing transaction and an unknown name both end as 0,
    // which is no definition kind.
    m_elementType = m_element ? m_element->get_element_type() : 0;
}

ElementReadAccess::~ElementReadAccess()
{
    m_mdlFactory.reset();
    // The element was read through the transaction, so it is released before it.
    m_element.reset();
    m_transaction.reset();
}

rsdk::Handle<const rsdk::IFunction_definition> ElementReadAccess::functionDefinition() const
{
    if (m_elementType != rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION)
        return {};
    return m_element.as<const rsdk::IFunction_definition>();
}

rsdk::Handle<const rsdk::IMaterial_definition> ElementReadAccess::materialDefinition() const
{
    if (m_elementType != rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION)
        return {};
    return m_element.as<const rsdk::IMaterial_definition>();
}

rsdk::Handle<const rsdk::IExpression_list> ElementReadAccess::getDefaults() const
{
    if (const auto f = functionDefinition())
        return rsdk::Handle<const rsdk::IExpression_list>(f->get_defaults());
    if (const auto m = materialDefinition())
        return rsdk::Handle<const rsdk::IExpression_list>(m->get_defaults());
    return {};
}

std::uint64_t ElementReadAccess::getParameterCount() const
{
    if (const auto f = functionDefinition())
        return f->get_parameter_count();
    if (const auto m = materialDefinition())
        return m->get_parameter_count();
    return 0;
}

std::string ElementReadAccess::getParameterName(std::uint64_t index) const
{
    const char* name = nullptr;
    if (const auto f = functionDefinition())
        name = f->get_parameter_name(static_cast<std::size_t>(index));
    else if (const auto m = materialDefinition())
        name = m->get_parameter_name(static_cast<std::size_t>(index));
    return name ? std::string(name) : std::string();
}

rsdk::Handle<const rsdk::IType_list> ElementReadAccess::getParameterTypes() const
{
    if (const auto f = functionDefinition())
        return rsdk::Handle<const rsdk::IType_list>(f->get_parameter_types());
    if (const auto m = materialDefinition())
        return rsdk::Handle<const rsdk::IType_list>(m->get_parameter_types());
    return {};
}

std::string ElementReadAccess::getMDLName() const
{
    // This asks for the common definition interface directly, without a test of the kind, so one
    // path serves functions and materials.
    rsdk::Handle<const rsdk::IDefinition_base> definition = m_element.as<const rsdk::IDefinition_base>();
    const char* name = definition ? definition->get_mdl_name() : nullptr;
    return name ? std::string(name) : std::string();
}

rsdk::Handle<rsdk::IScene_element> ElementReadAccess::instantiate(const rsdk::IExpression_list* arguments,
                                                                  std::int32_t& error) const
{
    // An empty result can come with error 0: for an element that is no definition, or when the MDL
    // factory or one of the factories made from it is missing. Callers must test the handle as
    // well as the code.
    error = 0;
    rsdk::Handle<const rsdk::IFunction_definition> function = functionDefinition();
    rsdk::Handle<const rsdk::IMaterial_definition> material = materialDefinition();
    if (!function && !material)
        return {};
    rsdk::Handle<rsdk::IExpression_list> built;
    if (!arguments) {
        if (function) {
            // These functions are refused before anything is built. The test applies only to a
            // null list; an empty list that the caller passes goes straight to the renderer.
            switch (static_cast<int>(function->get_semantic())) {
            case 520:
            case 522:
            case 555:
            case 2561:
            case 2562:
                error = -4;
                return {};
            default:
                break;
            }
        }
        if (!m_mdlFactory)
            return {};
        rsdk::Handle<rsdk::IExpression_factory> expressions(m_mdlFactory->create_expression_factory(m_transaction.get()));
        rsdk::Handle<rsdk::IValue_factory> values(m_mdlFactory->create_value_factory(m_transaction.get()));
        if (!expressions || !values)
            return {};
        built = rsdk::Handle<rsdk::IExpression_list>(expressions->create_expression_list());
        rsdk::Handle<const rsdk::IExpression_list> defaults = getDefaults();
        rsdk::Handle<const rsdk::IType_list> types = getParameterTypes();
        const std::uint64_t count = getParameterCount();
        for (std::uint64_t i = 0; i < count && built && types; ++i) {
            const std::string name = getParameterName(i);
            // Parameters with a default are left out of the list and keep that default. With
            // parameters a, b and c and a default on b alone, the list gets a and c. The temporary
            // handle releases the expression that was looked up.
            if (defaults && rsdk::Handle<const rsdk::IExpression>(defaults->get_expression(name.c_str())))
                continue;
            rsdk::Handle<const rsdk::IType> type(types->get_type(static_cast<std::size_t>(i)));
            rsdk::Handle<rsdk::IValue> value(values->create(type.get()));
            // A type for which no value can be made leaves its parameter out of the list; the
            // creation call below then decides and reports through the error code.
            if (!value)
                continue;
            rsdk::Handle<rsdk::IExpression_constant> constant(expressions->create_constant(value.get()));
            built->add_expression(name.c_str(), constant.get());
        }
        // Only a borrowed pointer is taken, so the handle that owns the list is declared outside
        // this block and lives until the creation call has used it.
        arguments = built.get();
    }
    if (function)
        return rsdk::Handle<rsdk::IScene_element>(function->create_function_call(arguments, &error));
    // The test at the top let through only functions and materials, so the material is set when
    // this point is reached.
    return rsdk::Handle<rsdk::IScene_element>(material->create_material_instance(arguments, &error));
}

rsdk::Handle<rsdk::IScene_element> instantiateWithDefaults(const ElementReadAccess& access,
                                                           const rsdk::IExpression_list* arguments, std::int32_t* error)
{
    // The code goes to a local first because instantiate() needs a reference, while the caller may
    // pass null for the error.
    std::int32_t code = 0;
    rsdk::Handle<rsdk::IScene_element> instance = access.instantiate(arguments, code);
    if (error)
        *error = code;
    return instance;
}

} // namespace Ptv::IRay
