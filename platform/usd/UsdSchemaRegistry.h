#pragma once

#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/VtValue.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd::Detail {

/// A property a schema declares: it exists on every prim of the schema
/// before anything is authored, and reads its fallback (when it has one).
struct SchemaProperty
{
    TfToken name;
    SdfValueTypeName typeName;
    SdfVariability variability = SdfVariabilityVarying;
    VtValue fallback;
    bool isRelationship = false;
};

/// The typed schemas of the library by type name ("Mesh", "Xform", ...):
/// their bases and the properties they declare, inherited ones included.
class SchemaRegistry
{
public:
    static const SchemaRegistry& instance();

    /// True when the type is the schema or derives from it.
    bool isA(const TfToken& typeName, const TfToken& schemaName) const;
    bool isKnown(const TfToken& typeName) const;
    const SchemaProperty* findProperty(const TfToken& typeName, const TfToken& propertyName) const;
    /// The declared properties of a type, inherited ones included.
    const std::vector<const SchemaProperty*>& properties(const TfToken& typeName) const;

private:
    struct Schema
    {
        TfToken name;
        std::vector<TfToken> ancestry;
        std::vector<const SchemaProperty*> properties;
        std::unordered_map<TfToken, const SchemaProperty*, TfToken::HashFunctor> byName;
    };

    SchemaRegistry();
    void add(const char* name, const char* base, std::vector<SchemaProperty> properties);

    std::vector<std::unique_ptr<SchemaProperty>> m_properties;
    std::unordered_map<TfToken, Schema, TfToken::HashFunctor> m_schemas;
};

} // namespace Ptv::Usd::Detail
