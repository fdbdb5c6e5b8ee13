/*
 * Wraps SdfAssetPath for the module layer; each call allocates fresh type metadata, and a value
 * made here has a type with the default modifier.
 */
#include "scene/shaders/USDAssetPathType.h"

#include <memory>

namespace Ptv::SceneGraph {

Module::Type makeUSDAssetPathType(int modifier)
{
    return Module::Type(Module::Type::KindCustom, modifier,
                        std::make_shared<const Module::Type::TypeMetaCustom<SdfAssetPath>>());
}

Module::Value makeUSDAssetPathValue(const SdfAssetPath& path)
{
    return Module::Value(std::make_unique<Module::Value::DataT<SdfAssetPath>>(makeUSDAssetPathType(), path));
}

} // namespace Ptv::SceneGraph
