#pragma once

// Type objects: each shows one type description through the interface of
// its kind.

#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeDesc.h"

namespace rsdk::impl {

/// The description behind a type object of the library.
class TypeHolder
{
public:
    explicit TypeHolder(TypeRef desc) : m_desc(std::move(desc)) {}
    virtual ~TypeHolder() = default;
    const TypeRef& desc() const { return m_desc; }

private:
    TypeRef m_desc;
};

/// A new type object for the description (null for null).
const IType* makeTypeView(const TypeRef& desc);
/// The same, as the interface asked for (null when the kind does not fit).
template<class I>
const I* makeTypeViewAs(const TypeRef& desc)
{
    const IType* type = makeTypeView(desc);
    if (!type)
        return nullptr;
    const I* typed = static_cast<const I*>(type->get_interface(I::IID));
    type->release();
    return typed;
}
/// The description of a type object of the library, null for anything
/// else.
TypeRef descOf(const IInterface* type);

} // namespace rsdk::impl
