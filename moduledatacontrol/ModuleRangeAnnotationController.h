#pragma once

#include <utility>

#include "moduledatacontrol/ModuleAnnotationController.h"

namespace Zel::ModuleDataControl {

/// The controller of the hard or the soft range annotation of a list. The
/// range is stored as two arguments "min" and "max" of the component type
/// under "mdl::anno::hard_range(T,T)" or "mdl::anno::soft_range(T,T)"; the
/// controller's value is the pair as one vector of its range type (int2,
/// float2 or double2: minimum in x, maximum in y).
class ModuleRangeAnnotationController : public ModuleAnnotationController
{
public:
    using Range = std::pair<Ptv::Module::Value, Ptv::Module::Value>;

    /// Looks the annotation up in the list.
    ModuleRangeAnnotationController(bool isSoftRange, const AnnotationListBox& annotationList, AnnotationInfo info);
    /// Bound to `stored`, the range as the list controller found it (null:
    /// none).
    ModuleRangeAnnotationController(bool isSoftRange, const AnnotationListBox& annotationList, AnnotationInfo info,
                                    Zel::MDLData::Content::MDLAnnotation* stored);

    bool isSoftRange() const { return m_isSoftRange; }
    /// (minimum, maximum); the default range of the component type (and of
    /// hard or soft) while the annotation is absent; two empty values when
    /// the range type is not a range vector.
    Range getRange() const;
    /// Writes (minimum, maximum) as the annotation's value; two present
    /// values of the component type are needed, both finite numbers (a NaN
    /// or infinite bound changes nothing).
    void setRange(const Range& range);
    using ModuleAnnotationController::writeBounds;
    /// int for int2, float for float2, double for double2, else the empty
    /// type.
    Ptv::Module::Type getComponentType() const { return componentTypeOf(getType()); }

    static Ptv::Module::Type componentTypeOf(const Ptv::Module::Type& rangeType);
    /// The range vector type of a component type (int2 of int, ...); the
    /// empty type for other types.
    static Ptv::Module::Type rangeTypeOf(const Ptv::Module::Type& componentType);
    /// The vector of the range type from two components; empty unless both
    /// are present and of the component type.
    static Ptv::Module::Value makeRange(const Ptv::Module::Type& rangeType, const Ptv::Module::Value& min,
                                        const Ptv::Module::Value& max);
    /// The components of an int2, float2 or double2 value; two empty values
    /// for any other value.
    static Range splitRange(const Ptv::Module::Value& range);
    /// The range a missing annotation stands for.
    static Range defaultRange(const Ptv::Module::Type& componentType, bool isSoftRange);

private:
    bool m_isSoftRange;
};

} // namespace Zel::ModuleDataControl
