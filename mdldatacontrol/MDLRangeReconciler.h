#pragma once

#include <string>

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Zel::MDLData::Content {
class MDLAnnotationList;
}

namespace Zel::MDLDataControl {

/// Keeps the soft and hard range annotations of one annotation list
/// consistent after a bound changed: a range whose bounds cross takes the
/// changed bound for both; a changed soft range widens the hard range to
/// hold it; a changed hard range narrows the soft range to fit. Bounds are
/// read as numbers from the start of their value text (none, NaN included,
/// reads 0); a bound is copied as text, inside the modification whose
/// commit reports the change, and only when the text differs, so that a
/// copy never calls for another one.
class MDLRangeReconciler
{
public:
    /// "mdl::anno::soft_range" and "mdl::anno::hard_range": the keys every
    /// signature of the ranges has.
    static const std::string& softRangeKey();
    static const std::string& hardRangeKey();

    static void reconcile(Zel::MDLData::Content::MDLAnnotationList& list, const Ptv::Data::DataMessage& message,
                          Ptv::Data::ModificationContext& context);
};

} // namespace Zel::MDLDataControl
