/*
 * Gives the metadata hooks their neutral defaults and forwards the matching Type methods to them.
 * A metadata class overrides only the hooks it supports.
 */
#include "module/TypeMeta.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

Type::Meta::~Meta() = default;

std::unique_ptr<Value::Data> Type::Meta::createDefault(const Type&) const
{
    return nullptr;
}

std::unique_ptr<Value::Data> Type::Meta::createDefaultList(const Type&) const
{
    return nullptr;
}

std::string Type::Meta::valueToString(const void*) const
{
    return std::string();
}

bool Type::Meta::valueFromString(void*, const std::string&) const
{
    return false;
}

} // namespace Ptv::Module

namespace Ptv::Module {

Value Type::createDefault() const
{
    // The whole type is passed along so the hook also sees its modifier. Missing metadata and a
    // hook that makes nothing both hand Value a null record.
    return Value(m_meta ? m_meta->createDefault(*this) : nullptr);
}

Value Type::createDefaultList(const Type& listType) const
{
    return Value(m_meta ? m_meta->createDefaultList(listType) : nullptr);
}

std::string Type::valueToString(const void* payload) const
{
    return m_meta ? m_meta->valueToString(payload) : std::string();
}

bool Type::valueFromString(void* payload, const std::string& text) const
{
    return m_meta && m_meta->valueFromString(payload, text);
}

} // namespace Ptv::Module
