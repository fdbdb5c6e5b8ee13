#pragma once

namespace Ptv::Usd {

/// How a prim spec takes part in composition: it defines the prim, only
/// overrides opinions, or defines an abstract class.
enum SdfSpecifier
{
    SdfSpecifierDef,
    SdfSpecifierOver,
    SdfSpecifierClass
};

/// Whether an attribute may take time samples (varying) or not (uniform).
enum SdfVariability
{
    SdfVariabilityVarying,
    SdfVariabilityUniform
};

} // namespace Ptv::Usd
