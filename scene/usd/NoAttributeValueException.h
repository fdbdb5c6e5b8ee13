#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

namespace Ptv::SceneGraph {

/// Thrown by `getUSDAttributeValue` of the mesh queries when an attribute
/// holds no value: the attribute's name. Not a `std::exception`: callers
/// catch it by type.
struct NoAttributeValueException
{
    TfToken name;
};

} // namespace Ptv::SceneGraph
