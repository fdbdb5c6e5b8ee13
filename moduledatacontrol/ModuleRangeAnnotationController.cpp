/*
 * Turns the vector value of a range annotation into a pair of bounds and back, for int, float and
 * double components. Reading takes the stored vector apart, or falls back to a default that
 * depends on the component type and on whether the range is soft. Writing checks both bounds,
 * joins them in the controller's own range type and passes the result to the base class. The
 * public functions switch on a type's kind and leave the typed work to the templates, so another
 * component type needs an entry in each switch and in the kind test of getRange.
 */
#include "moduledatacontrol/ModuleRangeAnnotationController.h"

#include <array>
#include <limits>

#include "module/ValueDataT.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

template <typename T>
ModuleRangeAnnotationController::Range splitPair(const Value& range)
{
    // The pointer is null when the value does not hold a pair of T; the caller then gets two empty
    // bounds, not a half-filled range.
    const auto* pair = range.get<std::array<T, 2>>();
    if (!pair)
        return {};
    return {Value::DataT<T>::create((*pair)[0]), Value::DataT<T>::create((*pair)[1])};
}

template <typename T>
Value joinPair(const Value& min, const Value& max)
{
    // Nothing is converted here: an int 2 and a float 8 joined as float give an empty value.
    const auto* x = min.get<T>();
    const auto* y = max.get<T>();
    if (!x || !y)
        return {};
    return Value::DataT<std::array<T, 2>>::create({*x, *y});
}

template <typename T>
ModuleRangeAnnotationController::Range makeDefault(T softMax, bool isSoftRange)
{
    if (isSoftRange)
        return {Value::DataT<T>::create(T(0)), Value::DataT<T>::create(softMax)};
    // lowest() and not min(): for float and double, min() is the smallest positive normal number,
    // which would shut out zero and all negative values.
    return {Value::DataT<T>::create(std::numeric_limits<T>::lowest()),
            Value::DataT<T>::create(std::numeric_limits<T>::max())};
}

} // namespace

// info is copied, not moved, into the delegated call, because info.name is read for another
// argument of that call and the order of evaluation is not fixed.
ModuleRangeAnnotationController::ModuleRangeAnnotationController(bool isSoftRange,
                                                                 const AnnotationListBox& annotationList,
                                                                 AnnotationInfo info)
    : ModuleRangeAnnotationController(isSoftRange, annotationList, info,
                                      firstStoredUnder(annotationList, info.name))
{
}

ModuleRangeAnnotationController::ModuleRangeAnnotationController(bool isSoftRange,
                                                                 const AnnotationListBox& annotationList,
                                                                 AnnotationInfo info,
                                                                 Zel::MDLData::Content::MDLAnnotation* stored)
    : ModuleAnnotationController(annotationList, std::move(info), true, stored)
    , m_isSoftRange(isSoftRange)
{
}

ModuleRangeAnnotationController::Range ModuleRangeAnnotationController::getRange() const
{
    // A present value of any other kind is treated like an absent one and gives the default range.
    if (hasValue()) {
        const Value value = getValue();
        const int kind = value.getKind();
        if (kind == Type::KindInt2 || kind == Type::KindFloat2 || kind == Type::KindDouble2)
            return splitRange(value);
    }
    return defaultRange(getComponentType(), m_isSoftRange);
}

void ModuleRangeAnnotationController::setRange(const Range& range)
{
    // Both bounds are checked before anything is joined, so one bad bound drops the whole edit and
    // the stored pair stays as it was.
    if (!Value::isFinite(range.first) || !Value::isFinite(range.second))
        return;
    setValue(makeRange(getType(), range.first, range.second));
}

Type ModuleRangeAnnotationController::componentTypeOf(const Type& rangeType)
{
    switch (rangeType.getKind()) {
    case Type::KindInt2:
        return Type(Type::KindInt);
    case Type::KindFloat2:
        return Type(Type::KindFloat);
    case Type::KindDouble2:
        return Type(Type::KindDouble);
    default:
        return Type();
    }
}

Type ModuleRangeAnnotationController::rangeTypeOf(const Type& componentType)
{
    switch (componentType.getKind()) {
    case Type::KindInt:
        return Type(Type::KindInt2);
    case Type::KindFloat:
        return Type(Type::KindFloat2);
    case Type::KindDouble:
        return Type(Type::KindDouble2);
    default:
        return Type();
    }
}

Value ModuleRangeAnnotationController::makeRange(const Type& rangeType, const Value& min, const Value& max)
{
    if (min.isEmpty() || max.isEmpty())
        return {};
    switch (rangeType.getKind()) {
    case Type::KindInt2:
        return joinPair<int>(min, max);
    case Type::KindFloat2:
        return joinPair<float>(min, max);
    case Type::KindDouble2:
        return joinPair<double>(min, max);
    default:
        return {};
    }
}

ModuleRangeAnnotationController::Range ModuleRangeAnnotationController::splitRange(const Value& range)
{
    switch (range.getKind()) {
    case Type::KindInt2:
        return splitPair<int>(range);
    case Type::KindFloat2:
        return splitPair<float>(range);
    case Type::KindDouble2:
        return splitPair<double>(range);
    default:
        return {};
    }
}

ModuleRangeAnnotationController::Range ModuleRangeAnnotationController::defaultRange(const Type& componentType,
                                                                                     bool isSoftRange)
{
    // A soft range defaults to 0 to 10 for int and 0 to 1 for float and double; a hard one spans
    // all finite values of the type, so it limits nothing.
    switch (componentType.getKind()) {
    case Type::KindInt:
        return makeDefault<int>(10, isSoftRange);
    case Type::KindFloat:
        return makeDefault<float>(1.0f, isSoftRange);
    case Type::KindDouble:
        return makeDefault<double>(1.0, isSoftRange);
    default:
        return {};
    }
}

} // namespace Zel::ModuleDataControl
