#pragma once

// Elements of the database: the payload of one element kind, and the view
// objects through which transactions hand elements out.

#include "platform/rsdk/Database.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeDesc.h"
#include "platform/rsdk/src/TypedData.h"

#include <memory>
#include <string>

namespace rsdk::impl {

class Transaction;

/// The payload of one element. Committed payloads are never changed: a
/// transaction edits a copy (`clone`) and commit puts the copy in place.
class ElementData
{
public:
    virtual ~ElementData() = default;
    virtual Element_type elementType() const = 0;
    virtual const std::string& typeName() const = 0;
    virtual std::shared_ptr<ElementData> clone() const = 0;
    /// A new view object (a new reference) of the element stored under the
    /// name (empty while unstored).
    virtual IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                 bool editable) const;
    /// Type of the value a call of the element gives (function calls and
    /// material instances); null for other kinds.
    virtual TypeRef callType() const { return nullptr; }
    /// Called on a payload once a commit has put it in place.
    virtual void committed() {}

    /// The transaction that made it, until it is stored.
    const void* creator = nullptr;
    bool stored = false;
    /// The element's attributes (copied with the payload).
    AttributeSet attributes;
};

/// What every element view holds.
class ElementViewBase
{
public:
    ElementViewBase(std::shared_ptr<ElementData> data, std::string name, bool editable)
        : m_data(std::move(data)), m_name(std::move(name)), m_editable(editable)
    {
    }
    virtual ~ElementViewBase() = default;

    const std::shared_ptr<ElementData>& data() const { return m_data; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool editable() const { return m_editable; }

    /// The transaction the view came from and the privacy level of the
    /// scope the element lives in (the transaction's own while unstored);
    /// what references, attachments and render contexts check against.
    void setPlace(ITransaction* transaction, std::uint8_t privacy);
    const std::shared_ptr<const DataPlace>& place() const { return m_place; }
    /// The transaction of the view, null when it has none.
    Transaction* transaction() const;

private:
    std::shared_ptr<ElementData> m_data;
    std::string m_name;
    bool m_editable;
    std::shared_ptr<const DataPlace> m_place;
};

template<class I>
class ElementView : public Object<I>, public ElementViewBase
{
public:
    using ElementViewBase::ElementViewBase;
    Element_type get_element_type() const override { return data()->elementType(); }

    const IInterface* access_attribute(const char* name) const override
    {
        return name ? makeDataView(data()->attributes.find(name), place()) : nullptr;
    }
    IInterface* edit_attribute(const char* name) override
    {
        return name && editable() ? makeDataView(data()->attributes.find(name), place()) : nullptr;
    }
    IInterface* create_attribute(const char* name, const char* typeName) override
    {
        if (!name || !typeName || !editable())
            return nullptr;
        return makeDataView(data()->attributes.create(name, typeName), place());
    }
    bool destroy_attribute(const char* name) override
    {
        return name && editable() && data()->attributes.destroy(name);
    }
    const char* get_attribute_type_name(const char* name) const override
    {
        const auto node = name ? data()->attributes.find(name) : nullptr;
        return node ? node->typeName.c_str() : nullptr;
    }
};

/// A scene element without payload of its own (attributes only).
class GenericElement final : public ElementData
{
public:
    GenericElement(Element_type type, std::string typeName) : m_type(type), m_typeName(std::move(typeName)) {}
    Element_type elementType() const override { return m_type; }
    const std::string& typeName() const override { return m_typeName; }
    std::shared_ptr<ElementData> clone() const override;

private:
    Element_type m_type;
    std::string m_typeName;
};

/// A new element of a type name that `ITransaction::create` knows, null
/// otherwise.
std::shared_ptr<ElementData> createElement(const std::string& typeName);

/// The view behind an interface of the library, null for anything else.
const ElementViewBase* viewOf(const IInterface* element);

} // namespace rsdk::impl
