/*
 * Opens one database element by name for reading and answers questions about it as a function or
 * material definition. The constructor fetches the element and records its type once; the two
 * typed accessors check that type, and the parameter queries go through them, function first. An
 * element of another type, or a failed access, therefore ends in an empty handle, a zero count or
 * an empty name.
 */
#include "iray/ElementReadAccess.h"

namespace Ptv::IRay {

ElementReadAccess::ElementReadAccess(rsdk::ITransaction* transaction, const std::string& name,
                                     rsdk::IMdl_factory* mdlFactory)
    : m_transaction(rsdk::Handle<rsdk::ITransaction>::retained(transaction)),
      m_mdlFactory(rsdk::Handle<rsdk::IMdl_factory>::retained(mdlFactory)), m_name(name)
{
    // Without a transaction the element stays empty and the type is 0.
    if (m_transaction) {
        rsdk::Handle<const rsdk::IInterface> read(m_transaction->access(m_name.c_str()));
        m_element = read.as<const rsdk::IScene_element>();
    }
    m_elementType = m_element ? m_element->get_element_type() : 0;
}

ElementReadAccess::~ElementReadAccess()
{
    // Releasing by hand fixes the order whatever the member order is: the element goes before the
    // transaction it was read through.
    m_mdlFactory.reset();
    m_element.reset();
    m_transaction.reset();
}

rsdk::Handle<const rsdk::IFunction_definition> ElementReadAccess::functionDefinition() const
{
    // The recorded type decides, so no interface query is made for other elements.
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
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one.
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

} // namespace Ptv::IRay
