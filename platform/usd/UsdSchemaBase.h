#pragma once

#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdRelationship.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

/// Base of schema objects: a view of a prim through a schema. A schema
/// object converts to true when its prim is valid and fits the schema (for
/// typed schemas: the prim's type is the schema's or derives from it).
class UsdSchemaBase
{
public:
    UsdSchemaBase() = default;
    explicit UsdSchemaBase(const UsdPrim& prim)
        : m_prim(prim)
    {
    }
    UsdSchemaBase(const UsdSchemaBase&) = default;
    UsdSchemaBase& operator=(const UsdSchemaBase&) = default;
    virtual ~UsdSchemaBase() = default;

    const UsdPrim& GetPrim() const { return m_prim; }
    const SdfPath& GetPath() const { return m_prim.GetPath(); }
    explicit operator bool() const { return m_prim.IsValid() && isCompatible(); }

protected:
    /// Whether the prim fits the schema.
    virtual bool isCompatible() const { return true; }
    /// The attribute of the schema (defined by the schema, so valid on a
    /// prim of the schema before it is authored).
    UsdAttribute schemaAttribute(const TfToken& name) const { return m_prim.GetAttribute(name); }
    /// Authors the attribute with the type and, when given, the default
    /// value (skipped when writing sparsely and the value equals the current
    /// one).
    UsdAttribute createSchemaAttribute(const TfToken& name, const SdfValueTypeName& typeName, bool custom,
                                       SdfVariability variability, const VtValue& defaultValue,
                                       bool writeSparsely) const;
    UsdRelationship schemaRelationship(const TfToken& name) const { return m_prim.GetRelationship(name); }
    UsdRelationship createSchemaRelationship(const TfToken& name) const
    {
        return m_prim.CreateRelationship(name, false);
    }

    UsdPrim m_prim;
};

/// Base of the typed schemas.
class UsdTyped : public UsdSchemaBase
{
public:
    using UsdSchemaBase::UsdSchemaBase;
    explicit UsdTyped(const UsdSchemaBase& schema)
        : UsdSchemaBase(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName();

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

/// Base of the API schemas (views that fit every prim).
class UsdAPISchemaBase : public UsdSchemaBase
{
public:
    using UsdSchemaBase::UsdSchemaBase;
    explicit UsdAPISchemaBase(const UsdSchemaBase& schema)
        : UsdSchemaBase(schema.GetPrim())
    {
    }
};

/// The schema object of the prim at the path.
template <class Schema>
Schema usdSchemaGet(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
{
    return stage ? Schema(stage->GetPrimAtPath(path)) : Schema();
}

/// Defines a prim of the schema's type at the path.
template <class Schema>
Schema usdSchemaDefine(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
{
    return stage ? Schema(stage->DefinePrim(path, Schema::schemaTypeName())) : Schema();
}

} // namespace Ptv::Usd
