#include "data/Attribute.h"

#include <charconv>
#include <memory>
#include <type_traits>

#include <boost/lexical_cast.hpp>

#include "data/DataMessage.h"
#include "data/HistoryItems.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"

namespace Ptv::Data {

namespace {

std::string valueToText(bool value)
{
    return value ? "1" : "0";
}

std::string valueToText(unsigned int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string valueToText(float value)
{
    // The C format "%.9g" (a negative zero keeps its sign), written without
    // the process locale, which a Qt program takes from the environment:
    // std::to_chars formats as printf does in the classic locale, "nan" and
    // "inf" with a minus sign when the sign bit is set.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value), std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

std::string valueToText(const std::string& value)
{
    return value;
}

template <typename T, int N>
std::string valueToText(const Vec<T, N>& value)
{
    return vecToText(value);
}

template <typename T>
[[noreturn]] void refuse()
{
    throw boost::bad_lexical_cast(typeid(std::string), typeid(T));
}

void textToValue(const std::string& text, bool& value)
{
    value = boost::lexical_cast<bool>(text);
}

void textToValue(const std::string& text, unsigned int& value)
{
    value = boost::lexical_cast<unsigned int>(text);
}

void textToValue(const std::string& text, float& value)
{
    // Plain decimal numbers take the fast path; everything else (signs,
    // words, refusals) goes through lexical_cast, which decides.
    float parsed = 0.0f;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec == std::errc() && result.ptr == end && !text.empty() && text.find('(') == std::string::npos) {
        value = parsed;
        return;
    }
    value = boost::lexical_cast<float>(text);
}

template <typename T, int N>
void textToValue(const std::string& text, Vec<T, N>& value)
{
    Vec<T, N> fresh; // a component that does not convert reads as 0
    if (!parseVecText(text, fresh))
        refuse<Vec<T, N>>();
    value = fresh;
}

} // namespace

template <typename T>
void Attribute<T>::setValue(ModificationContext& context, const T& value)
{
    const T& old = this->value();
    const ModificationItem* item = &context.pushOldValue(this, old);
    context.history().addItem(std::make_unique<Private::ItemAttribute<T>>(this, old));
    m_value = value;
    postDataMessage(this, context, MessageKind::ValueChanged, std::span<const ModificationItem* const>(&item, 1));
}

template <typename T>
bool Attribute<T>::isDefined() const
{
    // Written as a negated equality so that a NaN component always counts as
    // different from the default.
    return !(value() == defaultValue());
}

template <typename T>
std::string Attribute<T>::toString() const
{
    return valueToText(value());
}

template <typename T>
void Attribute<T>::fromString(const std::string& text)
{
    if constexpr (std::is_same_v<T, std::string>) {
        m_value = text;
    } else {
        T value = m_value;
        textToValue(text, value);
        m_value = std::move(value);
    }
}

#define PTV_DATA_INSTANTIATE_ATTRIBUTE(T) template class Attribute<T>;
PTV_DATA_ATTRIBUTE_TYPES(PTV_DATA_INSTANTIATE_ATTRIBUTE)
#undef PTV_DATA_INSTANTIATE_ATTRIBUTE

} // namespace Ptv::Data
