#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

namespace Ptv::USDTools {

/// Thrown by `getUSDAttributeValue` when an attribute yields no value: the
/// attribute's name, nothing else. Not a `std::exception`: callers catch it
/// by type.
struct NoAttributeValueException
{
    TfToken name;
};

} // namespace Ptv::USDTools
