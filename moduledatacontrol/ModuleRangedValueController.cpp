#include "moduledatacontrol/ModuleRangedValueController.h"

#include "data/ModificationContext.h"
#include "module/ValueConverterBaseTypes.h"
#include "moduledatacontrol/ModuleAnnotationAccess.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/RangedValue.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

/// Whether the range's type is void (no bound) or the value's.
bool rangeTypeFits(const Type& rangeType, const Type& valueType)
{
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
    const Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current();
    return context && context->mode() == Ptv::Data::ModificationContext::HistoryMode;
}

} // namespace

ModuleRangedValueController::ModuleRangedValueController(std::shared_ptr<ModuleOperandController> operand,
                                                         const AnnotationListBox& annotations)
    : m_operand(operand)
    , m_annotations(annotations)
{
    m_lastHard = getRange(false);
    m_lastSoft = getRange(true);
    if (auto* list = m_annotations.get()) {
        m_annotationsListener.connect([this](const Ptv::Data::DataMessage&) { onAnnotationsChanged(); });
        list->addListener(m_annotationsListener);
    }
    if (operand)
        connect(operand.get(), &ModuleOperandController::signalValueChanged, this,
                &ModuleRangedValueController::onValueChanged);
}

ModuleRangedValueController::~ModuleRangedValueController() = default;

void ModuleRangedValueController::onValueChanged()
{
    if (m_updateDepth == 0)
        update(false, nullptr);
}

void ModuleRangedValueController::onAnnotationsChanged()
{
    // Changes made by a write-back in progress are its own.
    if (m_updateDepth > 0)
        return;
    const ValueRange hard = getRange(false);
    const ValueRange soft = getRange(true);
    const bool hardChanged = ValueRange::differs(hard, m_lastHard);
    const bool softChanged = ValueRange::differs(soft, m_lastSoft);
    m_lastHard = hard;
    m_lastSoft = soft;
    if (!hardChanged && !softChanged)
        return;
    update(false, nullptr);
    if (softChanged)
        Q_EMIT signalRangeValueChanged(true);
    if (hardChanged)
        Q_EMIT signalRangeValueChanged(false);
}

bool ModuleRangedValueController::convertRange(const ValueRange& range, const Type& type, ValueRange& converted)
{
    if (type.isEmpty())
        return false;
    if (!m_converter)
        m_converter = std::make_unique<Ptv::Module::ValueConverterBaseTypes>();
    Value min = m_converter->convert(range.min, type);
    Value max = m_converter->convert(range.max, type);
    if (!(min.getType() == type) || !(max.getType() == type))
        return false;
    converted = ValueRange(std::move(min), std::move(max));
    return true;
}

void ModuleRangedValueController::update(bool checkOnly, RangeCheckFlags* flags)
{
    ValueRange hard = getRange(false);
    const Value value = getValue();
    ValueRange soft = getRange(true);
    const Type valueType = value.getType();
    const Type hardType = hard.min.getType();
    const Type softType = soft.min.getType();
    const bool hardTypeOk = rangeTypeFits(hardType, valueType);
    const bool softTypeOk = rangeTypeFits(softType, valueType);
    if (!hardTypeOk) {
        ValueRange converted;
        if (!convertRange(hard, valueType, converted))
            return;
        hard = std::move(converted);
    }
    if (!softTypeOk) {
        ValueRange converted;
        if (convertRange(soft, valueType, converted))
            soft = std::move(converted);
    }

    if (checkOnly) {
        RangedValue record(hasRange(false) ? hard : ValueRange(), value, hasRange(true) ? soft : ValueRange());
        record.normalize(flags);
        return;
    }
    if (replayingHistory())
        return;

    RangedValue record(hard, value, soft);
    record.normalize(nullptr);
    bool hardWritten = false;
    bool softWritten = false;
    ++m_updateDepth;
    // Writes join the modification that is committing (nested edits do),
    // so that the correction and its cause are one undo step.
    bool go = true;
    if (ValueRange::differs(record.hardRange, hard) && hasRange(false)) {
        ValueRange stored = record.hardRange;
        go = hardTypeOk || convertRange(record.hardRange, hardType, stored);
        if (go) {
            setRange(false, stored);
            hardWritten = true;
        }
    }
    if (go && ValueRange::differs(record.softRange, soft) && hasRange(true)) {
        ValueRange stored = record.softRange;
        go = softTypeOk || convertRange(record.softRange, softType, stored);
        if (go) {
            setRange(true, stored);
            softWritten = true;
        }
    }
    if (go && rangedValuesDiffer(record.value, value))
        setValue(record.value);
    m_lastHard = getRange(false);
    m_lastSoft = getRange(true);
    --m_updateDepth;
    if (softWritten)
        Q_EMIT signalRangeValueChanged(true);
    if (hardWritten)
        Q_EMIT signalRangeValueChanged(false);
}

void ModuleRangedValueController::checkRanges(RangeCheckFlags& flags)
{
    flags.clear();
    update(true, &flags);
}

const Zel::MDLData::Content::MDLAnnotationList* ModuleRangedValueController::liveAnnotations() const
{
    // The annotations of a withdrawn graph input (kept by the undo history)
    // are no longer the node's ranges.
    const auto* list = m_annotations.get();
    return !m_operand.expired() && list && list->isAttachedToRoot() ? list : nullptr;
}

bool ModuleRangedValueController::hasRange(bool isSoftRange) const
{
    return ModuleAnnotationAccess::hasRange(liveAnnotations(), isSoftRange);
}

ValueRange ModuleRangedValueController::getRange(bool isSoftRange) const
{
    return ModuleAnnotationAccess::readRange(liveAnnotations(), isSoftRange);
}

void ModuleRangedValueController::setRange(bool isSoftRange, const ValueRange& range)
{
    if (hasRange(isSoftRange))
        ModuleAnnotationAccess::writeRange(liveAnnotations(), isSoftRange, range);
}

Value ModuleRangedValueController::getValue() const
{
    const auto operand = m_operand.lock();
    return operand && operand->getOperand() ? operand->getValue() : Value();
}

void ModuleRangedValueController::setValue(const Value& value)
{
    const auto operand = m_operand.lock();
    if (operand && operand->getOperand())
        operand->setValue(value, false);
}

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleRangedValueController::getPropertyDesc() const
{
    const auto parameter = std::dynamic_pointer_cast<ModuleParameterController>(m_operand.lock());
    return parameter ? parameter->getPropertyDesc() : nullptr;
}

} // namespace Zel::ModuleDataControl
