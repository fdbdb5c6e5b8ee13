#pragma once

#include "platform/usd/UsdGeomPrimvar.h"
#include "platform/usd/UsdSchemaBase.h"

#include <vector>

namespace Ptv::Usd {

/// The primvars of a prim.
class UsdGeomPrimvarsAPI : public UsdAPISchemaBase
{
public:
    using UsdAPISchemaBase::UsdAPISchemaBase;
    explicit UsdGeomPrimvarsAPI(const UsdSchemaBase& schema)
        : UsdAPISchemaBase(schema.GetPrim())
    {
    }

    /// Creates (or keeps) "primvars:<name>" with the type, and authors the
    /// interpolation and element size when given (non-empty, not -1).
    UsdGeomPrimvar CreatePrimvar(const TfToken& name, const SdfValueTypeName& typeName,
                                 const TfToken& interpolation = TfToken(), int elementSize = -1) const;
    UsdGeomPrimvar GetPrimvar(const TfToken& name) const;
    bool HasPrimvar(const TfToken& name) const;
    bool RemovePrimvar(const TfToken& name) const;
    /// Primvars of the specs and of the schema, in property order.
    std::vector<UsdGeomPrimvar> GetPrimvars() const;
    std::vector<UsdGeomPrimvar> GetAuthoredPrimvars() const;
    /// Primvars that have a value (an authored one or a fallback).
    std::vector<UsdGeomPrimvar> GetPrimvarsWithValues() const;
    std::vector<UsdGeomPrimvar> GetPrimvarsWithAuthoredValues() const;

private:
    TfToken attributeName(const TfToken& name) const;
};

} // namespace Ptv::Usd
