/*
 * Repairs the two range annotations of a list after an edit, writing into the same modification.
 * It finds both ranges, works out from the message which bounds and which range were touched, and
 * reads all bounds as numbers. Crossed bounds are straightened first, and the corrected numbers
 * then decide how the range that was not touched last has to give way. Comparisons use the
 * numbers, while copies carry the text.
 */
#include "mdldatacontrol/MDLRangeReconciler.h"

#include <cmath>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "data/ModificationItem.h"
#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "module/TextConversion.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

/// The bounds of one range: their operands (null when missing) and
/// numbers.
struct RangeBounds
{
    // Points into the annotation's arguments and is not owned. The numbers below can be changed by
    // straighten without the operand being read again.
    MDLOperandValue* min = nullptr;
    MDLOperandValue* max = nullptr;
    double minValue = 0.0;
    double maxValue = 0.0;
};

/// The number the text starts with, read with the classic conventions
/// whatever the process locale (a host under a decimal-comma locale would
/// read "0.5" as 0 otherwise); 0 for none, and for NaN, which no comparison
/// could order.
double boundNumber(const MDLOperandValue* operand)
{
    if (!operand)
        return 0.0;
    const double number = Ptv::Module::toDouble(operand->value.value());
    return std::isnan(number) ? 0.0 : number;
}

RangeBounds boundsOf(MDLAnnotation* range)
{
    RangeBounds bounds;
    if (!range)
        return bounds;
    // Arguments are matched by name, not position, and those that are not plain values are passed
    // over. If a name occurs twice, the last one counts.
    for (auto* argument : range->arguments.items()) {
        auto* operand = dynamic_cast<MDLOperandValue*>(argument);
        if (!operand)
            continue;
        if (operand->name.value() == "min")
            bounds.min = operand;
        else if (operand->name.value() == "max")
            bounds.max = operand;
    }
    // A missing bound reads as 0 and still takes part in comparisons, but copyBound ignores its
    // null operand, so no bound is ever created.
    bounds.minValue = boundNumber(bounds.min);
    bounds.maxValue = boundNumber(bounds.max);
    return bounds;
}

/// The source's text into the target, unless it holds it already.
void copyBound(const MDLOperandValue* source, MDLOperandValue* target, Ptv::Data::ModificationContext& context)
{
    if (source && target && source != target && target->value.value() != source->value.value())
        target->value.setValue(context, source->value.value());
}

/// Takes a crossed range's changed bound for both bounds.
void straighten(RangeBounds& bounds, const MDLOperandValue* changed, Ptv::Data::ModificationContext& context)
{
    // Equal bounds are not crossed. With min 2 and max 8, setting min to 9 makes max 9 as well;
    // setting max to 1 makes min 1.
    if (!changed || bounds.maxValue >= bounds.minValue)
        return;
    if (changed == bounds.min) {
        copyBound(bounds.min, bounds.max, context);
        // The number has to follow the text, because reconcile compares the two ranges with it
        // next.
        bounds.maxValue = bounds.minValue;
    } else if (changed == bounds.max) {
        copyBound(bounds.max, bounds.min, context);
        bounds.minValue = bounds.maxValue;
    }
}

/// The value operand at or above the object, and the annotation holding it
/// directly.
std::pair<MDLOperandValue*, MDLAnnotation*> boundOf(Ptv::Data::BaseObject* object)
{
    // The walk starts at the object itself, so a change reported on the operand or on something
    // inside it leads to the same operand.
    for (Ptv::Data::BaseObject* current = object; current; current = current->parent()) {
        if (auto* operand = dynamic_cast<MDLOperandValue*>(current)) {
            Ptv::Data::BaseObject* list = operand->parent();
            // An operand sits in a list and the list in its owner, hence two steps up. A value
            // nested in a struct or array has another owner and gives no annotation, so it does
            // not count as a bound.
            return {operand, list ? dynamic_cast<MDLAnnotation*>(list->parent()) : nullptr};
        }
    }
    return {nullptr, nullptr};
}

} // namespace

const std::string& MDLRangeReconciler::softRangeKey()
{
    static const std::string key = "mdl::anno::soft_range";
    return key;
}

const std::string& MDLRangeReconciler::hardRangeKey()
{
    static const std::string key = "mdl::anno::hard_range";
    return key;
}

void MDLRangeReconciler::reconcile(Zel::MDLData::Content::MDLAnnotationList& list,
                                   const Ptv::Data::DataMessage& message, Ptv::Data::ModificationContext& context)
{
    MDLAnnotation* soft = nullptr;
    MDLAnnotation* hard = nullptr;
    for (MDLAnnotation* annotation : list.items()) {
        // The key, not the full path, is compared, so the signature does not matter. Of several
        // annotations with the same key the last is used.
        const std::string key = MDLAnnotationListController::annotationKey(annotation->mdlPath.value());
        if (key == softRangeKey())
            soft = annotation;
        else if (key == hardRangeKey())
            hard = annotation;
    }
    if (!soft && !hard)
        return;
    const MDLOperandValue* changedSoft = nullptr;
    const MDLOperandValue* changedHard = nullptr;
    const MDLAnnotation* changedRange = nullptr;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        const auto [operand, annotation] = boundOf(item ? item->object : nullptr);
        // Without this check a null annotation would equal a soft or hard range that the list does
        // not have.
        if (!annotation)
            continue;
        if (annotation == soft) {
            changedSoft = operand;
            // Later items override earlier ones: when one message touches both ranges, the last
            // one touched leads and the other adapts.
            changedRange = soft;
        } else if (annotation == hard) {
            changedHard = operand;
            changedRange = hard;
        }
    }
    if (!changedRange)
        return;
    RangeBounds softBounds = boundsOf(soft);
    RangeBounds hardBounds = boundsOf(hard);
    // Both ranges are straightened before they are compared. With soft and hard both 2 to 8,
    // setting the soft max to 1 first pulls the soft min to 1, and that then lowers the hard min
    // to 1.
    straighten(softBounds, changedSoft, context);
    straighten(hardBounds, changedHard, context);
    if (changedRange == soft) {
        if (!hard)
            return;
        // The hard range gives way: against a hard range of 0 to 10, a soft min of -2 makes the
        // hard min -2 and leaves its max alone.
        if (softBounds.minValue < hardBounds.minValue)
            copyBound(softBounds.min, hardBounds.min, context);
        if (softBounds.maxValue > hardBounds.maxValue)
            copyBound(softBounds.max, hardBounds.max, context);
    } else {
        if (!soft)
            return;
        // Same tests as above, but the copy runs the other way: with soft 2 to 8, lowering the
        // hard max from 10 to 5 sets the soft max to 5. Widening the hard range changes nothing in
        // a soft range that already fits.
        if (softBounds.minValue < hardBounds.minValue)
            copyBound(hardBounds.min, softBounds.min, context);
        if (softBounds.maxValue > hardBounds.maxValue)
            copyBound(hardBounds.max, softBounds.max, context);
    }
}

} // namespace Zel::MDLDataControl
