#pragma once

// Plain-list access to the element list of a vector, array, matrix or
// struct value.

#include "iray/types/Data.h"

#include <vector>

namespace Ptv::IRay {

/// Resizes the list to the element count and reads element after element;
/// false for no element or at the first element not of the list's kind.
bool getElementValues(const DataList& elements, std::vector<bool>& values);
bool getElementValues(const DataList& elements, std::vector<std::int32_t>& values);
bool getElementValues(const DataList& elements, std::vector<float>& values);
bool getElementValues(const DataList& elements, std::vector<double>& values);
/// Writes entry i into element i; false, writing nothing, for no element or
/// a list shorter than the elements; false at the first element not of the
/// list's kind (those before stay written).
bool setElementValues(const DataList& elements, const std::vector<bool>& values);
bool setElementValues(const DataList& elements, const std::vector<std::int32_t>& values);
bool setElementValues(const DataList& elements, const std::vector<float>& values);
bool setElementValues(const DataList& elements, const std::vector<double>& values);

} // namespace Ptv::IRay
