/*
 * Authors schema attributes with an optional first value, and names the root type of the typed
 * schemas.
 */
#include "platform/usd/UsdSchemaBase.h"

namespace Ptv::Usd {

UsdAttribute UsdSchemaBase::createSchemaAttribute(const TfToken& name, const SdfValueTypeName& typeName, bool custom,
                                                  SdfVariability variability, const VtValue& defaultValue,
                                                  bool writeSparsely) const
{
    UsdAttribute attribute = m_prim.CreateAttribute(name, typeName, custom, variability);
    // An empty value means none was given, so the attribute is authored but not set.
    if (!attribute || defaultValue.IsEmpty())
        return attribute;
    if (writeSparsely) {
        VtValue current;
        // When no current value can be read, the default is written even in sparse mode.
        if (attribute.Get(&current) && current == defaultValue)
            return attribute;
    }
    attribute.Set(defaultValue);
    return attribute;
}

const TfToken& UsdTyped::schemaTypeName()
{
    static const TfToken name("Typed");
    return name;
}

} // namespace Ptv::Usd
