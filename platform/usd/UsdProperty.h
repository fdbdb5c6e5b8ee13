#pragma once

#include "platform/usd/UsdObject.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// An attribute or relationship of a prim.
class UsdProperty : public UsdObject
{
public:
    using UsdObject::UsdObject;

    /// The name without its namespace ("st" of "primvars:st").
    TfToken GetBaseName() const;
    /// The namespace of the name ("primvars" of "primvars:st"), or empty.
    TfToken GetNamespace() const;
    std::vector<std::string> SplitName() const;
    /// True when a spec in some layer defines the property.
    bool IsAuthored() const;
    /// True when a spec or the prim's schema defines the property.
    bool IsDefined() const;
    bool IsCustom() const;
    bool SetCustom(bool custom) const;
};

} // namespace Ptv::Usd
