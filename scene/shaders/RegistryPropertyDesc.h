#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/Metadata.h"
#include "module/PropertyDesc.h"
#include "module/Type.h"
#include "platform/usd/NdrProperty.h"

#include <memory>

// Module property descriptions made from the properties of shader registry
// nodes: type and default value through the USD type-info map, the
// registry's metadata, the type's default widget and, for shader
// properties, label, help and page.
namespace Ptv::SceneGraph {

/// The shader form for an `SdrShaderProperty`, the plain form otherwise.
std::shared_ptr<Module::PropertyDesc> createPropertyDescForRegistryProperty(const NdrProperty* const& property);
/// The plain form; empty (with a warning unless the registry type is
/// "terminal") when the property's type has no module type.
std::shared_ptr<Module::PropertyDesc> createPropertyDescForNdrProperty(const NdrProperty* const& property);
/// The plain form with "displayName", "description" and "group" set from
/// label, help and page (removed when empty).
std::shared_ptr<Module::PropertyDesc> createPropertyDescForSdrShaderProperty(const SdrShaderProperty* property);
/// The module type of the property (kind 0 when it has none).
Module::Type getModuleTypeForNdrProperty(const NdrProperty* const& property);
/// Sets every entry of the map (key text to value text) on the metadata.
void copyNdrTokenMapToMetadata(Module::Metadata& metadata, const NdrTokenMap& map);

} // namespace Ptv::SceneGraph
