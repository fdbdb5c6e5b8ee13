#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

namespace Ptv::SceneGraph {

/// Thrown by the mesh queries' `getUSDAttributeValue` when an attribute
/// yields no int array: the attribute's name, nothing else. A type of its
/// own, not the USD tools' struct of the same name, so that a catch of one
/// does not take the other; not a `std::exception` either: callers catch
/// it by type.
struct NoAttributeValueException
{
    TfToken name;
};

} // namespace Ptv::SceneGraph
