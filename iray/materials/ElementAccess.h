#pragma once

#include "platform/rsdk/Mdl.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// Read and edit access to a named element of the renderer database inside
/// one transaction; the queries of calls and instances answer for function
/// calls (kind 31) and material instances (kind 33) only. A name no element
/// has gives kind 0 and empty answers.
class ElementAccess
{
public:
    ElementAccess(rsdk::ITransaction* transaction, const std::string& name, rsdk::IMdl_factory* mdlFactory,
                  bool edit);
    ElementAccess(const ElementAccess&) = delete;
    ElementAccess& operator=(const ElementAccess&) = delete;
    ~ElementAccess();

    std::int32_t getElementType() const { return m_elementType; }
    /// Switches to editing once; the edited element (a new reference), or
    /// empty when the database refuses.
    rsdk::Handle<rsdk::IScene_element> edit();
    /// The current view (read view, or the edited element).
    rsdk::IScene_element* getElement() const { return m_element.get(); }
    const std::string& getName() const { return m_name; }

    std::string getDefinitionName() const;
    std::uint64_t getParameterCount() const;
    std::string getParameterName(std::uint64_t index) const;
    std::int64_t getParameterIndex(const std::string& name) const;
    rsdk::Handle<const rsdk::IType_list> getParameterTypes() const;
    rsdk::Handle<const rsdk::IExpression_list> getArguments() const;
    /// True without an evaluator or when it gives no answer.
    bool isParameterEnabled(std::uint64_t index, rsdk::IMdl_evaluator_api* evaluator) const;

    rsdk::IValue_factory* getValueFactory() const { return m_valueFactory.get(); }
    rsdk::IExpression_factory* getExpressionFactory() const { return m_expressionFactory.get(); }

    /// The current view as a function call or material instance; empty for
    /// another kind.
    rsdk::Handle<rsdk::IFunction_call> call() const;
    rsdk::Handle<rsdk::IMaterial_instance> instance() const;

private:

    rsdk::Handle<rsdk::ITransaction> m_transaction;
    rsdk::Handle<rsdk::IMdl_factory> m_mdlFactory;
    rsdk::Handle<rsdk::IValue_factory> m_valueFactory;
    rsdk::Handle<rsdk::IExpression_factory> m_expressionFactory;
    rsdk::Handle<rsdk::IScene_element> m_element;
    rsdk::Handle<rsdk::IScene_element> m_previous;
    rsdk::Handle<rsdk::IScene_element> m_edited;
    std::int32_t m_elementType = 0;
    std::string m_name;
};

} // namespace Ptv::IRay
