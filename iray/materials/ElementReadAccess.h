#pragma once

#include "platform/rsdk/Mdl.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// Read-only access to a named element of the renderer database inside one
/// transaction (definitions, modules and any other element); the queries of
/// definitions answer for function definitions (kind 30) and material
/// definitions (kind 32) only. A name no element has gives kind 0.
class ElementReadAccess
{
public:
    ElementReadAccess(rsdk::ITransaction* transaction, const std::string& name, rsdk::IMdl_factory* mdlFactory);
    ElementReadAccess(const ElementReadAccess&) = delete;
    ElementReadAccess& operator=(const ElementReadAccess&) = delete;
    ~ElementReadAccess();

    std::int32_t getElementType() const { return m_elementType; }
    const rsdk::IScene_element* getElement() const { return m_element.get(); }
    const std::string& getName() const { return m_name; }
    rsdk::IMdl_factory* getMdlFactory() const { return m_mdlFactory.get(); }

    rsdk::Handle<const rsdk::IExpression_list> getDefaults() const;
    std::uint64_t getParameterCount() const;
    std::string getParameterName(std::uint64_t index) const;
    rsdk::Handle<const rsdk::IType_list> getParameterTypes() const;
    /// The definition's MDL name as the renderer reports it; empty for
    /// other kinds.
    std::string getMDLName() const;

    /// A new, unstored instance of the definition: a material instance for
    /// a material definition, a function call for a function definition,
    /// null for any other kind. Without a list, the parameters without a
    /// default get their type's default value; a function that cannot do
    /// without arguments (cast, array index, ternary, array constructor,
    /// array length) then gives error -4 and no element.
    rsdk::Handle<rsdk::IScene_element> instantiate(const rsdk::IExpression_list* arguments,
                                                   std::int32_t& error) const;

    /// The element seen as a function or material definition; empty for
    /// another kind.
    rsdk::Handle<const rsdk::IFunction_definition> functionDefinition() const;
    rsdk::Handle<const rsdk::IMaterial_definition> materialDefinition() const;

private:

    rsdk::Handle<rsdk::ITransaction> m_transaction;
    rsdk::Handle<const rsdk::IScene_element> m_element;
    rsdk::Handle<rsdk::IMdl_factory> m_mdlFactory;
    std::int32_t m_elementType = 0;
    std::string m_name;
};

/// A new, unstored instance of the accessed definition (see
/// `ElementReadAccess::instantiate`): with the arguments, or else with the
/// definition's defaults and type defaults for the parameters without one;
/// the error code goes to `error` when given.
rsdk::Handle<rsdk::IScene_element> instantiateWithDefaults(const ElementReadAccess& access,
                                                           const rsdk::IExpression_list* arguments = nullptr,
                                                           std::int32_t* error = nullptr);

} // namespace Ptv::IRay
