/*
 * Moves scalars between a list of element values and a plain vector, with one template for each
 * direction. The public overloads only choose the value class that matches the vector's entry
 * type. Nothing is converted, so a boolean element makes an int32 read fail.
 */
#include "iray/types/ElementValues.h"

#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLInteger.h"

namespace Ptv::IRay {

namespace {

template<class Value, class T>
bool readElements(const DataList& elements, std::vector<T>& values)
{
    if (elements.empty())
        return false;
    // The list is resized before any element is checked, so after a failure it may mix values read
    // with leftover entries.
    values.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // An empty pointer in the list casts to null too and ends the read like a wrong kind.
        const auto typed = std::dynamic_pointer_cast<Value>(elements[i]);
        if (!typed)
            return false;
        values[i] = typed->getValue();
    }
    return true;
}

template<class Value, class T>
bool writeElements(const DataList& elements, const std::vector<T>& values)
{
    // Surplus entries are ignored: with 3 elements and 4 values, the fourth is never read.
    if (elements.empty() || values.size() < elements.size())
        return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto typed = std::dynamic_pointer_cast<Value>(elements[i]);
        if (!typed)
            return false;
        // The write goes through the shared pointer, so every other holder of the element sees it
        // although the list is const.
        typed->setValue(values[i]);
    }
    return true;
}

} // namespace

bool getElementValues(const DataList& elements, std::vector<bool>& values)
{
    return readElements<MDLBoolean>(elements, values);
}

bool getElementValues(const DataList& elements, std::vector<std::int32_t>& values)
{
    return readElements<MDLInteger>(elements, values);
}

bool getElementValues(const DataList& elements, std::vector<float>& values)
{
    return readElements<MDLFloat>(elements, values);
}

bool getElementValues(const DataList& elements, std::vector<double>& values)
{
    return readElements<MDLDouble>(elements, values);
}

bool setElementValues(const DataList& elements, const std::vector<bool>& values)
{
    return writeElements<MDLBoolean>(elements, values);
}

bool setElementValues(const DataList& elements, const std::vector<std::int32_t>& values)
{
    return writeElements<MDLInteger>(elements, values);
}

bool setElementValues(const DataList& elements, const std::vector<float>& values)
{
    return writeElements<MDLFloat>(elements, values);
}

bool setElementValues(const DataList& elements, const std::vector<double>& values)
{
    return writeElements<MDLDouble>(elements, values);
}

} // namespace Ptv::IRay
