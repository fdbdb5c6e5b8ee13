/*
 * Opens a named database element for reading or editing inside one transaction and answers the
 * same questions about function calls and material instances. The constructor fetches the element
 * and stores its kind once; call() and instance() test that kind and hand out the typed view that
 * the other queries work on. A record opened for reading can move to editing later through edit(),
 * after which the queries read the edited element. Strings and lists come back empty when the
 * element is missing or of another kind.
 */
#include "iray/materials/ElementAccess.h"

namespace Ptv::IRay {

namespace {

// Building a std::string from a null pointer is undefined, so a null name from the renderer
// becomes an empty string here.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

} // namespace

ElementAccess::ElementAccess(rsdk::ITransaction* transaction, const std::string& name,
                             rsdk::IMdl_factory* mdlFactory, bool edit)
    : m_transaction(rsdk::Handle<rsdk::ITransaction>::retained(transaction)),
      m_mdlFactory(rsdk::Handle<rsdk::IMdl_factory>::retained(mdlFactory)), m_name(name)
{
    // Both factories are created for this transaction. If the transaction or the MDL factory is
    // missing they stay empty, and getValueFactory() and getExpressionFactory() return null.
    if (m_mdlFactory && m_transaction) {
        m_valueFactory.reset(m_mdlFactory->create_value_factory(m_transaction.get()));
        m_expressionFactory.reset(m_mdlFactory->create_expression_factory(m_transaction.get()));
    }
    if (!m_transaction)
        return;
    if (edit) {
        rsdk::Handle<rsdk::IInterface> edited(m_transaction->edit(m_name.c_str()));
        // With m_edited set here, a later edit() returns this same element instead of asking the
        // transaction again. If the request failed, m_edited is empty and edit() asks once more.
        m_edited = edited.as<rsdk::IScene_element>();
        m_element = m_edited;
        m_previous = m_edited;
    } else {
        rsdk::Handle<const rsdk::IInterface> read(m_transaction->access(m_name.c_str()));
        // Read views are only read through this record.
        m_element = rsdk::queryInterface<rsdk::IScene_element>(const_cast<rsdk::IInterface*>(read.get()));
    }
    // Kind 0 stands for no element and matches neither kind that call() and instance() test, so
    // they never query an empty handle.
    m_elementType = m_element ? m_element->get_element_type() : 0;
}

ElementAccess::~ElementAccess()
{
    // Element views go first, then the factories, and the transaction last, because the others
    // were obtained through it.
    m_edited.reset();
    m_previous.reset();
    m_element.reset();
    m_expressionFactory.reset();
    m_valueFactory.reset();
    m_mdlFactory.reset();
    m_transaction.reset();
}

rsdk::Handle<rsdk::IScene_element> ElementAccess::edit()
{
    if (!m_edited && m_transaction) {
        rsdk::Handle<rsdk::IInterface> edited(m_transaction->edit(m_name.c_str()));
        m_edited = edited.as<rsdk::IScene_element>();
        if (!m_edited)
            return {};
        // The read view is parked, not released, so a raw pointer that getElement() gave out
        // before the switch stays valid as long as this record. When the edit is refused, the
        // return above leaves m_element on the read view.
        m_previous = std::move(m_element);
        m_element = m_edited;
    }
    return m_edited;
}

rsdk::Handle<rsdk::IFunction_call> ElementAccess::call() const
{
    if (m_elementType != rsdk::ELEMENT_TYPE_FUNCTION_CALL)
        return {};
    return rsdk::queryInterface<rsdk::IFunction_call>(m_element.get());
}

rsdk::Handle<rsdk::IMaterial_instance> ElementAccess::instance() const
{
    if (m_elementType != rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE)
        return {};
    return rsdk::queryInterface<rsdk::IMaterial_instance>(m_element.get());
}

std::string ElementAccess::getDefinitionName() const
{
    if (const auto c = call())
        return text(c->get_function_definition());
    if (const auto i = instance())
        return text(i->get_material_definition());
    return std::string();
}

std::uint64_t ElementAccess::getParameterCount() const
{
    if (const auto c = call())
        return c->get_parameter_count();
    if (const auto i = instance())
        return i->get_parameter_count();
    return 0;
}

std::string ElementAccess::getParameterName(std::uint64_t index) const
{
    if (const auto c = call())
        return text(c->get_parameter_name(static_cast<std::size_t>(index)));
    if (const auto i = instance())
        return text(i->get_parameter_name(static_cast<std::size_t>(index)));
    return std::string();
}

std::int64_t ElementAccess::getParameterIndex(const std::string& name) const
{
    if (const auto c = call())
        return c->get_parameter_index(name.c_str());
    if (const auto i = instance())
        return i->get_parameter_index(name.c_str());
    // 0 is a valid index, so -1 tells that there is no call or instance to ask.
    return -1;
}

rsdk::Handle<const rsdk::IType_list> ElementAccess::getParameterTypes() const
{
    if (const auto c = call())
        return rsdk::Handle<const rsdk::IType_list>(c->get_parameter_types());
    if (const auto i = instance())
        return rsdk::Handle<const rsdk::IType_list>(i->get_parameter_types());
    return {};
}

rsdk::Handle<const rsdk::IExpression_list> ElementAccess::getArguments() const
{
    if (const auto c = call())
        return rsdk::Handle<const rsdk::IExpression_list>(c->get_arguments());
    if (const auto i = instance())
        return rsdk::Handle<const rsdk::IExpression_list>(i->get_arguments());
    return {};
}

bool ElementAccess::isParameterEnabled(std::uint64_t index, rsdk::IMdl_evaluator_api* evaluator) const
{
    if (!evaluator)
        return true;
    rsdk::Handle<const rsdk::IValue_bool> answer;
    if (const auto i = instance()) {
        answer.reset(evaluator->is_material_parameter_enabled(m_transaction.get(), m_valueFactory.get(), i.get(),
                                                              static_cast<std::size_t>(index), nullptr));
    } else if (const auto c = call()) {
        answer.reset(evaluator->is_function_parameter_enabled(m_transaction.get(), m_valueFactory.get(), c.get(),
                                                              static_cast<std::size_t>(index), nullptr));
    }
    // The answer is also empty when the element is neither an instance nor a call, and the
    // parameter then counts as enabled.
    return answer ? answer->get_value() : true;
}

} // namespace Ptv::IRay
