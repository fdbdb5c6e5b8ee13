/*
 * Holds an enumerator's code and checks changes against the enum type. The three setters look the
 * enumerator up in m_enumType first and leave m_value alone when it is missing. fromString goes
 * through setValue, so text obeys the same rule as a code. Name and index are looked up from the
 * code on request, not stored.
 */
#include "iray/types/MDLEnum.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/MDLText.h"
#include "iray/types/TypeMgr.h"

namespace Ptv::IRay {

namespace {

std::int32_t firstCode(const MDLTypeEnum& type)
{
    return type.getValues().empty() ? 0 : type.getValues().front().code;
}

} // namespace

// The type must not be null, since the other methods dereference m_enumType unchecked. The code is
// stored without a lookup.
MDLEnum::MDLEnum(std::shared_ptr<MDLTypeEnum> type, std::int32_t value)
    : Data(type), m_value(value), m_enumType(std::move(type))
{
}

std::shared_ptr<MDLEnum> MDLEnum::create(const std::shared_ptr<MDLTypeEnum>& type)
{
    return type ? std::make_shared<MDLEnum>(type, firstCode(*type)) : nullptr;
}

std::shared_ptr<MDLEnum> MDLEnum::create(Context& context, const std::string& typeName)
{
    // Without a type manager the type stays null, which ends in the same "not found" path as an
    // unknown name.
    const auto types = context.getTypeMgr().lock();
    const Type::SPtr type = types ? types->getType(typeName) : nullptr;
    const auto& log = context.getLogMgr();
    if (!type) {
        if (log)
            logError(*log, "Enum type not found '" + typeName + "'");
        return nullptr;
    }
    auto enumType = std::dynamic_pointer_cast<MDLTypeEnum>(type);
    if (!enumType) {
        if (log)
            logError(*log, "Type '" + typeName + "' is not an enum");
        return nullptr;
    }
    return create(enumType);
}

bool MDLEnum::setValue(std::int32_t code)
{
    if (!m_enumType->findValue(code))
        return false;
    m_value = code;
    return true;
}

bool MDLEnum::setValueByName(const std::string& name)
{
    const auto found = m_enumType->findValueByName(name);
    if (!found)
        return false;
    m_value = found->code;
    return true;
}

bool MDLEnum::setValueByIndex(std::uint32_t position)
{
    const auto found = m_enumType->getValue(position);
    if (!found)
        return false;
    m_value = found->code;
    return true;
}

std::string MDLEnum::getValueName(bool* notFound) const
{
    const auto found = m_enumType->findValue(m_value);
    if (notFound)
        *notFound = !found;
    return found ? found->name : std::string();
}

// The position in the list, not the code: with codes 5 and 9, a value of 9 gives index 1.
std::uint32_t MDLEnum::getValueIndex(bool* notFound) const
{
    const auto& values = m_enumType->getValues();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].code == m_value) {
            if (notFound)
                *notFound = false;
            return static_cast<std::uint32_t>(i);
        }
    }
    if (notFound)
        *notFound = true;
    return 0;
}

// A type without enumerators leaves the value as it was.
void MDLEnum::reset()
{
    if (!m_enumType->getValues().empty())
        m_value = m_enumType->getValues().front().code;
}

std::string MDLEnum::toString() const
{
    return std::to_string(m_value);
}

bool MDLEnum::fromString(const std::string& text)
{
    std::int32_t code = 0;
    return parseInt32(text, code) && setValue(code);
}

Data::SPtr MDLEnum::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    auto type = std::dynamic_pointer_cast<MDLTypeEnum>(m_enumType->cloneWithModifier(factory, modifier));
    if (!type)
        return nullptr;
    auto copy = create(type);
    // If the new type lacks this code, setValue refuses it and the copy keeps the first
    // enumerator's code from create.
    copy->setValue(m_value);
    return copy;
}

Data::SPtr MDLEnum::clone() const
{
    return std::make_shared<MDLEnum>(m_enumType, m_value);
}

} // namespace Ptv::IRay
