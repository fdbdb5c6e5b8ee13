#pragma once

// The stored form of prim and property records inside a layer. Library
// internal: USD objects read it for composition; users go through the Usd
// and Sdf classes.

#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/VtValue.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd::Detail {

using FieldMap = std::map<TfToken, VtValue>;

/// One attribute or relationship record.
struct PropertySpecData
{
    bool isRelationship = false;
    SdfValueTypeName typeName;
    bool custom = false;
    SdfVariability variability = SdfVariabilityVarying;
    VtValue defaultValue;
    std::map<double, VtValue> timeSamples;
    /// Connections of an attribute, targets of a relationship.
    SdfPathVector paths;
    bool hasPaths = false;
    FieldMap fields;
};

/// One prim record.
struct PrimSpecData
{
    SdfSpecifier specifier = SdfSpecifierOver;
    TfToken typeName;
    FieldMap fields;
    SdfListOp<SdfReference> references;
    SdfListOp<SdfPayload> payloads;
    OrderedTokenSet children;
    OrderedTokenSet propertyOrder;
    std::unordered_map<TfToken, PropertySpecData, TfToken::HashFunctor> properties;

    const VtValue* field(const TfToken& key) const
    {
        auto found = fields.find(key);
        return found == fields.end() ? nullptr : &found->second;
    }
};

} // namespace Ptv::Usd::Detail
