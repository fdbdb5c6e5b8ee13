#pragma once

// Elements of the database: the payload of one element kind, and the view
// objects through which transactions hand elements out.

#include "platform/rsdk/Database.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeDesc.h"

#include <memory>
#include <string>

namespace rsdk::impl {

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

    /// The transaction that made it, until it is stored.
    const void* creator = nullptr;
    bool stored = false;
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

private:
    std::shared_ptr<ElementData> m_data;
    std::string m_name;
    bool m_editable;
};

template<class I>
class ElementView : public Object<I>, public ElementViewBase
{
public:
    using ElementViewBase::ElementViewBase;
    Element_type get_element_type() const override { return data()->elementType(); }
};

/// A scene element without payload of its own (the scene kinds until they
/// grow one).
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
