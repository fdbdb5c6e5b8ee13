#pragma once

namespace Ptv::Usd::Detail {

/// Registers the value types of the library with `TfType` under their USD
/// names ("float", "GfVec3f", "VtArray<GfVec3f>", "TfToken", ...). Called
/// once, by the type registry, on its first use.
void declareBuiltinTypes();

} // namespace Ptv::Usd::Detail
