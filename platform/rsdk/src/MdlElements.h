#pragma once

// The MDL elements of the database: modules (29), function definitions
// (30), function calls (31), material definitions (32) and material
// instances (33).

#include "platform/rsdk/src/Element.h"
#include "platform/rsdk/src/ModuleDesc.h"

namespace rsdk::impl {

class ModuleElement final : public ElementData
{
public:
    explicit ModuleElement(std::shared_ptr<const ModuleDesc> desc) : m_desc(std::move(desc)) {}
    Element_type elementType() const override { return ELEMENT_TYPE_MODULE; }
    const std::string& typeName() const override;
    std::shared_ptr<ElementData> clone() const override;
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;
    const std::shared_ptr<const ModuleDesc>& desc() const { return m_desc; }

private:
    std::shared_ptr<const ModuleDesc> m_desc;
};

class DefinitionElement final : public ElementData
{
public:
    explicit DefinitionElement(std::shared_ptr<const DefinitionDesc> desc) : m_desc(std::move(desc)) {}
    Element_type elementType() const override;
    const std::string& typeName() const override;
    std::shared_ptr<ElementData> clone() const override;
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;
    const std::shared_ptr<const DefinitionDesc>& desc() const { return m_desc; }

private:
    std::shared_ptr<const DefinitionDesc> m_desc;
};

/// A function call or material instance: the definition and the current
/// arguments, one per parameter in parameter order.
class InstanceElement final : public ElementData
{
public:
    InstanceElement(std::shared_ptr<const DefinitionDesc> definition, Handle<IExpression_list> arguments);
    Element_type elementType() const override;
    const std::string& typeName() const override;
    std::shared_ptr<ElementData> clone() const override;
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;
    TypeRef callType() const override;

    const std::shared_ptr<const DefinitionDesc>& definition() const { return m_definition; }
    const Handle<IExpression_list>& arguments() const { return m_arguments; }

private:
    std::shared_ptr<const DefinitionDesc> m_definition;
    Handle<IExpression_list> m_arguments;
};

/// A new unstored call or instance of the definition with the arguments
/// (matched by name, the rest taking their defaults); null with the code in
/// `errors` when they do not fit.
IInterface* instantiate(const std::shared_ptr<const DefinitionDesc>& definition, const IExpression_list* arguments,
                        std::int32_t* errors);
/// The module description of a module view of the library, null otherwise.
std::shared_ptr<const ModuleDesc> moduleDescOf(const IInterface* element);

} // namespace rsdk::impl
