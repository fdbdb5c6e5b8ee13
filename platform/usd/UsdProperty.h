#pragma once

#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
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
    /// True when a record in some layer defines the property.
    bool IsAuthored() const;
    /// True when a record or the prim's schema defines the property.
    bool IsDefined() const;
    bool IsCustom() const;
    bool SetCustom(bool custom) const;

protected:
    /// What the property is: told by its strongest record, else by the
    /// prim's schema; `None` when neither defines it.
    enum class Kind
    {
        None,
        Attribute,
        Relationship
    };
    Kind definedKind() const;

    // The path lists of properties (an attribute's connections, a
    // relationship's targets), for a property of the kind; each is false
    // when the stage is gone or the property is not of the kind.

    /// The paths of the strongest record of the kind that authors them,
    /// mapped into the stage's namespace.
    bool getPaths(Kind kind, SdfPathVector* paths) const;
    /// Replaces the root layer's paths (authoring the record when missing).
    bool setPaths(Kind kind, const SdfPathVector& paths) const;
    /// Adds the path to the root layer's paths at the front or the back
    /// (moving it when there).
    bool addPath(Kind kind, const SdfPath& path, UsdListPosition position) const;
    /// Removes the path from the root layer's paths; true as well when they
    /// do not hold it, in which case they are authored again unchanged only
    /// when asked to.
    bool removePath(Kind kind, const SdfPath& path, bool rewriteWhenAbsent) const;
    /// Clears the root layer's paths, or its whole record.
    bool clearPaths(Kind kind, bool removeSpec) const;
    /// True when the composed paths are not empty.
    bool hasAuthoredPaths(Kind kind) const;
};

} // namespace Ptv::Usd
