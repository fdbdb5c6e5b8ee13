#pragma once

#include <memory>

#include <QObject>

#include "module/Type.h"
#include "module/Value.h"
#include "moduledatacontrol/RangeCheckFlags.h"
#include "moduledatacontrol/ValueRange.h"

namespace Ptv::Module {
class PropertyDesc;
class ValueConverterBaseTypes;
} // namespace Ptv::Module

namespace Zel::ModuleDataControl {

class ModuleAnnotationListController;
class ModuleOperandController;
class ModuleRangeAnnotationController;

/// Keeps a parameter's value inside the hard range of the annotations that
/// go with it and their soft range consistent with both: whenever the value
/// or a range annotation changes, the trio (hard range, value, soft range)
/// is normalised and what changed is written back (hard range, soft range,
/// value, in that order) in the modification that made the change. The same
/// evaluation without writing gives the check flags of the range checks.
/// The ranges are the range annotation controllers of an annotation list
/// controller (a graph input's); they are only read and changed, never
/// created. A value or bound that is no finite number is never stored.
class ModuleRangedValueController : public QObject
{
    Q_OBJECT

public:
    /// Keeps weak references to both.
    ModuleRangedValueController(std::shared_ptr<ModuleOperandController> operand,
                                std::shared_ptr<ModuleAnnotationListController> annotations);
    ~ModuleRangedValueController() override;

    /// Normalises and writes back (`checkOnly` false, `flags` ignored), or
    /// only fills the flags.
    void update(bool checkOnly, RangeCheckFlags* flags);
    /// Clears the flags and fills them from the current state.
    void checkRanges(RangeCheckFlags& flags);

    /// The soft or hard range annotation controller the list controller
    /// holds; null when the operand or the list controller is gone, the list
    /// is no longer in the live tree (a withdrawn graph input kept for
    /// undo) or the list controller holds none of that kind. The second
    /// form names the value type in place of the operand's.
    std::shared_ptr<ModuleRangeAnnotationController> getRangeController(bool isSoftRange) const;
    std::shared_ptr<ModuleRangeAnnotationController> getRangeController(bool isSoftRange,
                                                                        const Ptv::Module::Type& valueType) const;
    /// Whether the range controller exists and its annotation is present
    /// with both bounds.
    bool hasRange(bool isSoftRange) const;
    /// The range controller's range as stored (bounds not reordered); empty
    /// bounds without controller.
    ValueRange getRange(bool isSoftRange) const;
    ValueRange getRange(bool isSoftRange, const Ptv::Module::Type& valueType) const;
    /// Stores the range in the present annotation as one edit; nothing
    /// without it or for a bound that is no finite number.
    void setRange(bool isSoftRange, const ValueRange& range);
    /// Follows the range annotation controller of that kind: each change of
    /// its value normalises the trio again and emits
    /// `signalRangeValueChanged`.
    void connectRange(bool isSoftRange);
    /// The operand's value; empty when the operand is gone.
    Ptv::Module::Value getValue() const;
    /// Stores the value (not as default) when the operand is alive and the
    /// value a finite number.
    void setValue(const Ptv::Module::Value& value);
    /// The parameter's input property; null when the operand is gone.
    std::shared_ptr<Ptv::Module::PropertyDesc> getPropertyDesc() const;

Q_SIGNALS:
    /// A range annotation changed and the trio has been normalised again.
    void signalRangeValueChanged(bool isSoftRange);

private:
    /// The ranges a write-back stored.
    struct Written
    {
        bool hard = false;
        bool soft = false;
    };
    /// The stored types of the ranges' bounds and whether they are the
    /// value's.
    struct Types
    {
        Ptv::Module::Type hard;
        Ptv::Module::Type soft;
        bool hardFits = true;
        bool softFits = true;
    };

    void onValueChanged();
    void onRangeChanged(bool isSoftRange);
    /// The hard range, the value and the soft range, the ranges in the
    /// value's type; false when the hard range cannot be converted.
    bool readTrio(ValueRange& hard, Ptv::Module::Value& value, ValueRange& soft, Types* types);
    /// Normalises the trio and writes back what changed (nothing while
    /// undo or redo replays the history).
    Written writeBack();
    /// `signalRangeValueChanged` for each range written; false when a slot
    /// ended this controller.
    bool announce(const Written& written);
    /// Converts both bounds to the type; false when either fails.
    bool convertRange(const ValueRange& range, const Ptv::Module::Type& type, ValueRange& converted);
    /// The normalised range (of the value's type) in the stored type, each
    /// bound that the normalisation kept taken as stored in `original`;
    /// false when it cannot be converted.
    bool storedForm(const ValueRange& normalized, const ValueRange& original, const Ptv::Module::Type& valueType,
                    const Ptv::Module::Type& storedType, ValueRange& stored);

    std::weak_ptr<ModuleOperandController> m_operand;
    std::weak_ptr<ModuleAnnotationListController> m_annotations;
    std::unique_ptr<Ptv::Module::ValueConverterBaseTypes> m_converter;
    int m_updateDepth = 0;
    /// The ranges as last seen: an announcement that changes neither (the
    /// two bounds of one edit, a refresh) is not followed twice.
    ValueRange m_lastHard;
    ValueRange m_lastSoft;
};

} // namespace Zel::ModuleDataControl
