#pragma once

#include <memory>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLAnnotation.h"
#include "module/Value.h"
#include "moduledatacontrol/RangeCheckFlags.h"
#include "moduledatacontrol/ValueRange.h"

namespace Ptv::Module {
class PropertyDesc;
class ValueConverterBaseTypes;
} // namespace Ptv::Module

namespace Zel::ModuleDataControl {

class ModuleOperandController;

/// Keeps a parameter's value inside the hard range of the annotations that
/// go with it and their soft range consistent with both: whenever the value
/// or a range annotation changes, the trio (hard range, value, soft range)
/// is normalised and what changed is written back (hard range, soft range,
/// value, in that order) in the modification that made the change. The same
/// evaluation without writing gives the check flags of the range checks.
/// Range annotations are only read and changed, never created.
class ModuleRangedValueController : public QObject
{
    Q_OBJECT

public:
    using AnnotationListBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotationList>;

    ModuleRangedValueController(std::shared_ptr<ModuleOperandController> operand, const AnnotationListBox& annotations);
    ~ModuleRangedValueController() override;

    /// Normalises and writes back (`checkOnly` false, `flags` ignored), or
    /// only fills the flags.
    void update(bool checkOnly, RangeCheckFlags* flags);
    /// Clears the flags and fills them from the current state.
    void checkRanges(RangeCheckFlags& flags);

    /// Whether the range annotation is present with both bounds.
    bool hasRange(bool isSoftRange) const;
    /// The stored range; empty bounds when absent.
    ValueRange getRange(bool isSoftRange) const;
    /// Stores the range when the annotation is present; nothing otherwise.
    void setRange(bool isSoftRange, const ValueRange& range);
    /// The operand's value; empty when the operand is gone.
    Ptv::Module::Value getValue() const;
    /// Stores the value (not as default) when the operand is alive.
    void setValue(const Ptv::Module::Value& value);
    /// The parameter's input property; null when the operand is gone.
    std::shared_ptr<Ptv::Module::PropertyDesc> getPropertyDesc() const;

Q_SIGNALS:
    /// A range annotation changed and the trio has been normalised again.
    void signalRangeValueChanged(bool isSoftRange);

private:
    void onValueChanged();
    void onAnnotationsChanged();
    const Zel::MDLData::Content::MDLAnnotationList* liveAnnotations() const;
    /// Converts both bounds to the type; false when either fails.
    bool convertRange(const ValueRange& range, const Ptv::Module::Type& type, ValueRange& converted);

    std::weak_ptr<ModuleOperandController> m_operand;
    AnnotationListBox m_annotations;
    std::unique_ptr<Ptv::Module::ValueConverterBaseTypes> m_converter;
    int m_updateDepth = 0;
    Ptv::Data::ListenerBridge<6, 153> m_annotationsListener;
    /// The ranges as last seen, to tell which one a message changed.
    ValueRange m_lastHard;
    ValueRange m_lastSoft;
};

} // namespace Zel::ModuleDataControl
