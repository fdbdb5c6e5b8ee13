/*
 * Normalises a hard range, a value and a soft range together and writes the corrected parts back
 * to their controllers. A change signal from the operand or a range annotation leads to writeBack,
 * which reads the trio, lets a RangedValue record normalise a copy and stores what differs. Two
 * pieces of shared state keep this from feeding itself: m_updateDepth mutes the signals raised by
 * its own writes, and m_lastHard and m_lastSoft filter out announcements that bring no new bounds.
 * The check path runs the same normalisation on local copies and only fills flags.
 */
#include "moduledatacontrol/ModuleRangedValueController.h"

#include "core/LifeGuard.h"
#include "data/ModificationContext.h"
#include "module/ValueConverterBaseTypes.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/RangedValue.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

/// Whether the range's type is void (no bound) or the value's.
bool rangeTypeFits(const Type& rangeType, const Type& valueType)
{
    // A missing range has bounds without a type; counting that as a fit keeps readTrio from trying
    // to convert it and failing.
    return rangeType.isEmpty() || rangeType == valueType;
}

/// Two empty values are equal, an empty and a present one differ.
bool rangedValuesDiffer(const Value& a, const Value& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() != b.isEmpty();
    return !(a == b);
}

/// Undo and redo put back a state that was consistent when it was made:
/// corrections are only written by the edits themselves.
bool replayingHistory()
{
    Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current();
    // Without a current context the answer is false, so a change made outside any modification is
    // still corrected.
    return context && !Ptv::Data::ModificationContext::ofCommand(context);
}

bool rangeIsFinite(const ValueRange& range)
{
    return Value::isFinite(range.min) && Value::isFinite(range.max);
}

} // namespace

ModuleRangedValueController::ModuleRangedValueController(std::shared_ptr<ModuleOperandController> operand,
                                                         std::shared_ptr<ModuleAnnotationListController> annotations)
    : m_operand(operand)
    , m_annotations(annotations)
{
    // The ranges are read before any signal is connected, so the first announcement is compared
    // with the state at construction. Nothing is normalised here: stored values stay untouched
    // until a change or an update call.
    m_lastHard = getRange(false);
    m_lastSoft = getRange(true);
    connectRange(true);
    connectRange(false);
    // A range annotation added later has a controller that was not there to connect above, so it
    // is followed from this signal on.
    if (annotations)
        connect(annotations.get(), &ModuleAnnotationListController::signalRangeAdded, this,
                [this](bool isSoftRange) { connectRange(isSoftRange); });
    if (operand)
        connect(operand.get(), &ModuleOperandController::signalValueChanged, this,
                &ModuleRangedValueController::onValueChanged);
}

// Defined here because m_converter points to a type the header only declares, and unique_ptr needs
// the complete type to delete it.
ModuleRangedValueController::~ModuleRangedValueController() = default;

void ModuleRangedValueController::connectRange(bool isSoftRange)
{
    if (const auto range = getRangeController(isSoftRange))
        connect(range.get(), &ModuleAnnotationController::signalValueChanged, this,
                [this, isSoftRange] { onRangeChanged(isSoftRange); });
}

void ModuleRangedValueController::onValueChanged()
{
    if (m_updateDepth == 0)
        update(false, nullptr);
}

void ModuleRangedValueController::onRangeChanged(bool isSoftRange)
{
    // Changes made by a write-back in progress are its own.
    if (m_updateDepth > 0)
        return;
    const ValueRange range = getRange(isSoftRange);
    ValueRange& last = isSoftRange ? m_lastSoft : m_lastHard;
    if (!ValueRange::differs(range, last))
        return;
    // Recorded before the write-back, which returns early during undo, redo or for a number that
    // is not finite and then does not refresh the last ranges itself.
    last = range;
    const Written written = writeBack();
    if (!announce(written))
        return;
    // Announced once, also when the write-back corrected it in turn.
    if (!(isSoftRange ? written.soft : written.hard))
        Q_EMIT signalRangeValueChanged(isSoftRange);
}

bool ModuleRangedValueController::announce(const Written& written)
{
    // A slot may end this controller: nothing of it is used after that.
    const Ptv::Core::LifeGuard alive(this);
    // The flags in written belong to the caller, so they stay readable after a slot has ended this
    // controller; the guard decides whether the second signal may still be emitted.
    if (written.soft)
        Q_EMIT signalRangeValueChanged(true);
    if (alive && written.hard)
        Q_EMIT signalRangeValueChanged(false);
    return bool(alive);
}

bool ModuleRangedValueController::convertRange(const ValueRange& range, const Type& type, ValueRange& converted)
{
    if (type.isEmpty())
        return false;
    if (!m_converter)
        m_converter = std::make_unique<Ptv::Module::ValueConverterBaseTypes>();
    Value min = m_converter->convert(range.min, type);
    Value max = m_converter->convert(range.max, type);
    // A failed conversion is recognised by the type of its result. The output argument is assigned
    // only when both bounds succeed, so on failure the caller's range is unchanged.
    if (!(min.getType() == type) || !(max.getType() == type))
        return false;
    converted = ValueRange(std::move(min), std::move(max));
    return true;
}

bool ModuleRangedValueController::storedForm(const ValueRange& normalized, const ValueRange& original,
                                             const Type& valueType, const Type& storedType, ValueRange& stored)
{
    ValueRange converted;
    // Success here also means that m_converter exists, which the lambda below relies on.
    if (!convertRange(normalized, storedType, converted))
        return false;
    // A bound the normalisation left as it read it is written as the user
    // wrote it: going to the value's type and back would change it (an int
    // value reads a bound of 0.4 as 0).
    const auto keep = [&](const Value& normalizedBound, const Value& convertedBound) {
        // Both original bounds are tried, so one that moved to the other end is still recognised.
        // With an int value and a stored float range of 0.4 to 9, the bounds read as 0 and 9; if
        // normalising gives 0 and 12, the 0 matches and 0.4 is kept, while 12 matches neither and
        // is written as the float 12.
        for (const Value* bound : {&original.min, &original.max}) {
            if (!bound->isEmpty() && m_converter->convert(*bound, valueType) == normalizedBound)
                return *bound;
        }
        return convertedBound;
    };
    stored.min = keep(normalized.min, converted.min);
    stored.max = keep(normalized.max, converted.max);
    return true;
}

void ModuleRangedValueController::update(bool checkOnly, RangeCheckFlags* flags)
{
    if (!checkOnly) {
        announce(writeBack());
        return;
    }
    ValueRange hard;
    Ptv::Module::Value value;
    ValueRange soft;
    if (!readTrio(hard, value, soft, nullptr))
        return;
    // Ranges that are absent or lack a bound enter the check as empty ones. The record is a local
    // copy, so its corrections are dropped and only the flags leave this method.
    RangedValue record(hasRange(false) ? hard : ValueRange(), value, hasRange(true) ? soft : ValueRange());
    record.normalize(flags);
}

bool ModuleRangedValueController::readTrio(ValueRange& hard, Ptv::Module::Value& value, ValueRange& soft,
                                           Types* types)
{
    hard = getRange(false);
    value = getValue();
    soft = getRange(true);
    // The types are taken before any conversion, since writeBack needs the stored ones to convert
    // its results back. The minimum's type stands for the whole range.
    const Type valueType = value.getType();
    const Type hardType = hard.min.getType();
    const Type softType = soft.min.getType();
    const bool hardTypeOk = rangeTypeFits(hardType, valueType);
    const bool softTypeOk = rangeTypeFits(softType, valueType);
    // The two ranges fail differently: a hard range that cannot be converted ends the reading,
    // while such a soft range stays in its own type and the trio is still used.
    if (!hardTypeOk) {
        ValueRange converted;
        if (!convertRange(hard, valueType, converted))
            return false;
        hard = std::move(converted);
    }
    if (!softTypeOk) {
        ValueRange converted;
        if (convertRange(soft, valueType, converted))
            soft = std::move(converted);
    }
    if (types)
        *types = Types{hardType, softType, hardTypeOk, softTypeOk};
    return true;
}

ModuleRangedValueController::Written ModuleRangedValueController::writeBack()
{
    ValueRange hard;
    Value value;
    ValueRange soft;
    Types types;
    if (replayingHistory() || !readTrio(hard, value, soft, &types))
        return {};
    // A stored number that is not finite is left as it is, and so is all
    // around it.
    if (!Value::isFinite(value) || !rangeIsFinite(hard) || !rangeIsFinite(soft))
        return {};
    // The names bind by position to the members of Types, so their order must follow that struct.
    const auto& [hardType, softType, hardTypeOk, softTypeOk] = types;

    RangedValue record(hard, value, soft);
    record.normalize(nullptr);
    bool hardWritten = false;
    bool softWritten = false;
    // The writes below raise change signals that come back to onValueChanged and onRangeChanged;
    // both return while the depth is above zero, otherwise each correction would start another
    // one.
    ++m_updateDepth;
    // Writes join the modification that is committing (nested edits do),
    // so that the correction and its cause are one undo step.
    bool go = true;
    // The hasRange test keeps bounds that normalising may produce for a missing range from being
    // written: only an annotation with both bounds is changed.
    if (ValueRange::differs(record.hardRange, hard) && hasRange(false)) {
        ValueRange stored = record.hardRange;
        // The range is read again because the local copy may already be in the value's type. If
        // the result cannot be expressed in the stored type, go turns false and the soft range and
        // the value are skipped too, so neither is corrected against a hard range that was not
        // stored.
        go = hardTypeOk || storedForm(record.hardRange, getRange(false), value.getType(), hardType, stored);
        if (go) {
            setRange(false, stored);
            hardWritten = true;
        }
    }
    if (go && ValueRange::differs(record.softRange, soft) && hasRange(true)) {
        ValueRange stored = record.softRange;
        go = softTypeOk || storedForm(record.softRange, getRange(true), value.getType(), softType, stored);
        if (go) {
            setRange(true, stored);
            softWritten = true;
        }
    }
    if (go && rangedValuesDiffer(record.value, value))
        setValue(record.value);
    // Read back from the controllers and not taken from the record, so that a late announcement of
    // these writes compares equal and is ignored.
    m_lastHard = getRange(false);
    m_lastSoft = getRange(true);
    --m_updateDepth;
    return Written{hardWritten, softWritten};
}

void ModuleRangedValueController::checkRanges(RangeCheckFlags& flags)
{
    // Cleared first because update returns without touching the flags when the trio cannot be
    // read.
    flags.clear();
    update(true, &flags);
}

std::shared_ptr<ModuleRangeAnnotationController> ModuleRangedValueController::getRangeController(bool isSoftRange) const
{
    const auto operand = m_operand.lock();
    return operand ? getRangeController(isSoftRange, operand->getType()) : nullptr;
}

std::shared_ptr<ModuleRangeAnnotationController> ModuleRangedValueController::getRangeController(bool isSoftRange,
                                                                                                const Type& valueType) const
{
    const auto annotations = m_annotations.lock();
    // The list is asked whether it has the annotation before its controller is requested, so this
    // lookup never requests one for a missing annotation.
    if (m_operand.expired() || !annotations || !annotations->hasRangeAnnotation(isSoftRange))
        return nullptr;
    auto range = annotations->getRangeAnnotation(isSoftRange, ModuleRangeAnnotationController::rangeTypeOf(valueType));
    // The annotations of a withdrawn graph input (kept by the undo history)
    // are no longer the node's ranges.
    return range && range->isValid() ? range : nullptr;
}

bool ModuleRangedValueController::hasRange(bool isSoftRange) const
{
    const auto range = getRangeController(isSoftRange);
    // getRange alone cannot tell a missing annotation from a stored one with empty bounds, so
    // presence and completeness are both tested.
    return range && range->hasValue() && getRange(isSoftRange).isComplete();
}

ValueRange ModuleRangedValueController::getRange(bool isSoftRange) const
{
    const auto operand = m_operand.lock();
    return operand ? getRange(isSoftRange, operand->getType()) : ValueRange();
}

ValueRange ModuleRangedValueController::getRange(bool isSoftRange, const Type& valueType) const
{
    const auto range = getRangeController(isSoftRange, valueType);
    // Without the hasValue test the controller would answer with its default, and a missing soft
    // range on a float would pass for a stored range of 0 to 1.
    if (!range || !range->hasValue())
        return ValueRange();
    // Stored as written: no reordering of the bounds.
    auto [min, max] = range->getRange();
    ValueRange stored;
    stored.min = std::move(min);
    stored.max = std::move(max);
    return stored;
}

void ModuleRangedValueController::setRange(bool isSoftRange, const ValueRange& range)
{
    if (!rangeIsFinite(range) || !hasRange(isSoftRange))
        return;
    // The bounds may be of a type other than the value's, as storedForm returns them in the stored
    // type. They go out in one call, so no state with only one new bound is written from here.
    if (const auto controller = getRangeController(isSoftRange))
        controller->writeBounds(range.min, range.max);
}

Value ModuleRangedValueController::getValue() const
{
    const auto operand = m_operand.lock();
    // The operand controller can outlive the operand it controls, so both are tested.
    return operand && operand->getOperand() ? operand->getValue() : Value();
}

void ModuleRangedValueController::setValue(const Value& value)
{
    const auto operand = m_operand.lock();
    if (operand && operand->getOperand() && Value::isFinite(value))
        operand->setValue(value, false);
}

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleRangedValueController::getPropertyDesc() const
{
    // The cast gives null for an operand that is no parameter as well as for one that is gone.
    const auto parameter = std::dynamic_pointer_cast<ModuleParameterController>(m_operand.lock());
    return parameter ? parameter->getPropertyDesc() : nullptr;
}

} // namespace Zel::ModuleDataControl
