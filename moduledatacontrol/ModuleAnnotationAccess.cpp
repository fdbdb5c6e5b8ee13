/*
 * Reads and edits the text and range annotations of an annotation list without holding any state:
 * each call walks the list anew, picks the first annotation that matches and works on its
 * operands. Reading turns an operand's type text and value text into a module value, and writing
 * goes the other way through an undoable graph edit. The write functions prepare names and texts
 * first, then let the edit ask its boxes again for the objects before touching them. Callers get
 * plain pointers into the list and do not own them.
 */
#include "moduledatacontrol/ModuleAnnotationAccess.h"

#include <memory>

#include <QCoreApplication>

#include "core/CommandGroups.h"
#include "data/ModificationContext.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/Type.h"
#include "module/ValueDataT.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::ModuleDataControl::ModuleAnnotationAccess {

using Zel::MDLData::MDLAnnotationNames;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLAnnotationList;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

bool runAnnotationEdit(const Ptv::MVXDataControl::GraphEdits::Edit& function, const QString& undoText)
{
    return Ptv::MVXDataControl::GraphEdits::run(function, undoText);
}

// A null operand gives an empty value, so the lookups can be nested without a check between them:
// a missing list, annotation or argument all end here.
Ptv::Module::Value operandValue(const MDLOperandValue* operand)
{
    if (!operand)
        return {};
    return Ptv::Module::Value::fromString(operand->value.value(), Ptv::Module::Type::fromString(operand->type.value()));
}

/// The argument of the name, else the one at the position.
MDLOperandValue* rangeBound(const MDLAnnotation* annotation, const char* name, std::size_t position)
{
    if (!annotation)
        return nullptr;
    // A name match settles the search, even when that operand is no value operand and the cast
    // gives null; the position counts only when no argument has the name. Two unnamed arguments a
    // and b are thus read as min a and max b.
    for (MDLOperandBase* operand : annotation->arguments.items()) {
        if (operand->name.value() == name)
            return dynamic_cast<MDLOperandValue*>(operand);
    }
    return position < annotation->arguments.size()
        ? dynamic_cast<MDLOperandValue*>(annotation->arguments.itemAt(position))
        : nullptr;
}

// The operand is filled without history because it belongs to nothing yet; pushing its annotation
// into the list is the step undo records. The caller takes ownership of the new object.
MDLOperandValue* newStringOperand(const std::string& text)
{
    auto* operand = new MDLOperandValue();
    const Ptv::Module::Value value = Ptv::Module::Value::DataT<std::string>::create(text);
    operand->type.setValueNoHistory(value.getType().toString());
    operand->value.setValueNoHistory(value.toTypedString(nullptr, true));
    return operand;
}

} // namespace

MDLAnnotation* findByKey(const MDLAnnotationList* list, std::string_view key)
{
    if (!list)
        return nullptr;
    for (MDLAnnotation* annotation : list->items()) {
        if (MDLAnnotationNames::keyOf(annotation->mdlPath.value()) == key)
            return annotation;
    }
    return nullptr;
}

MDLOperandValue* firstValueOperand(const MDLAnnotation* annotation)
{
    if (!annotation || annotation->arguments.empty())
        return nullptr;
    return dynamic_cast<MDLOperandValue*>(annotation->arguments.itemAt(0));
}

QString readText(const MDLAnnotationList* list, std::string_view key)
{
    const Ptv::Module::Value value = operandValue(firstValueOperand(findByKey(list, key)));
    const std::string* text = value.get<std::string>();
    return text ? QString::fromStdString(*text) : QString();
}

void writeText(const AnnotationListBox& list, std::string_view key, const std::string& text)
{
    // An absent annotation reads as empty text, so storing empty text over nothing stops here and
    // opens no undo group.
    if (!list || readText(list.get(), key).toStdString() == text)
        return;
    const std::string stored = MDLAnnotationNames::databaseName(key);
    // The edits capture their own strings: key is only a view and need not outlive the call.
    const std::string keyText(key);
    if (text.empty()) {
        runAnnotationEdit(
            [list, keyText](Ptv::Data::ModificationContext& context) {
                // Looked up again inside the edit, so the annotation erased is the one in the list
                // at that moment.
                MDLAnnotation* annotation = findByKey(list.get(), keyText);
                return annotation && list->eraseObject(context, annotation);
            },
            QCoreApplication::translate("Zel::ModuleDataControl::ModuleAnnotationController",
                                        "Remove Module annotation"));
        return;
    }
    // No branch below may return early: the group opened here is closed by the last statement.
    Ptv::Core::beginUndoableCommandGroup(
        QCoreApplication::translate("Zel::ModuleDataControl::ModuleAnnotationController", "Edit Module annotation"));
    if (MDLOperandValue* operand = firstValueOperand(findByKey(list.get(), key))) {
        const Ptv::Data::DataPointerBox<MDLOperandValue> box(operand);
        const std::string typed = Ptv::Module::Value::DataT<std::string>::create(text).toTypedString(nullptr, true);
        runAnnotationEdit(
            [box, typed](Ptv::Data::ModificationContext& context) {
                if (MDLOperandValue* target = box.get())
                    target->value.setValue(context, typed);
                return bool(box);
            },
            QCoreApplication::translate("QObject", "Change Module node value"));
    } else if (!findByKey(list.get(), key)) {
        // Reached only when the key has no annotation at all. One whose first argument is no value
        // operand is left as it is, so the key does not get a second annotation.
        runAnnotationEdit(
            [list, stored, text](Ptv::Data::ModificationContext& context) {
                if (!list)
                    return false;
                auto* annotation = new MDLAnnotation();
                annotation->mdlPath.setValueNoHistory(stored);
                annotation->arguments.pushBackNoHistory(newStringOperand(text));
                list->pushBack(context, annotation);
                return true;
            },
            QStringLiteral("Create new anno"));
    }
    Ptv::Core::endCommandGroup();
}

MDLAnnotation* findRange(const MDLAnnotationList* list, bool soft)
{
    if (!list)
        return nullptr;
    for (MDLAnnotation* annotation : list->items()) {
        bool isSoft = false;
        if (MDLAnnotationNames::isRange(annotation->mdlPath.value(), &isSoft) && isSoft == soft)
            return annotation;
    }
    return nullptr;
}

bool hasRange(const MDLAnnotationList* list, bool soft)
{
    return readRange(list, soft).isComplete();
}

ValueRange readRange(const MDLAnnotationList* list, bool soft)
{
    const MDLAnnotation* annotation = findRange(list, soft);
    ValueRange range;
    // Stored as written: no reordering of the bounds.
    range.min = operandValue(rangeBound(annotation, "min", 0));
    range.max = operandValue(rangeBound(annotation, "max", 1));
    return range;
}

bool writeRange(const MDLAnnotationList* list, bool soft, const ValueRange& range)
{
    const MDLAnnotation* annotation = findRange(list, soft);
    MDLOperandValue* min = rangeBound(annotation, "min", 0);
    MDLOperandValue* max = rangeBound(annotation, "max", 1);
    // Both bounds are checked, and below both texts are made, before the edit starts, so a range
    // with one bad bound changes neither.
    if (!min || !max || !range.isComplete())
        return false;
    bool minOk = false;
    bool maxOk = false;
    const std::string minText = range.min.toTypedString(&minOk, true);
    const std::string maxText = range.max.toTypedString(&maxOk, true);
    const std::string minType = range.min.getType().toString();
    const std::string maxType = range.max.getType().toString();
    if (!minOk || !maxOk)
        return false;
    const Ptv::Data::DataPointerBox<MDLOperandValue> minBox(min);
    const Ptv::Data::DataPointerBox<MDLOperandValue> maxBox(max);
    return runAnnotationEdit(
        [minBox, maxBox, minText, maxText, minType, maxType](Ptv::Data::ModificationContext& context) {
            MDLOperandValue* low = minBox.get();
            MDLOperandValue* high = maxBox.get();
            if (!low || !high)
                return false;
            // Only texts that differ are set. Going from 0..1 to 0..2 with the same type writes
            // just the max value, and writing the same range again changes nothing, yet the edit
            // still returns true.
            if (low->type.value() != minType)
                low->type.setValue(context, minType);
            if (low->value.value() != minText)
                low->value.setValue(context, minText);
            if (high->type.value() != maxType)
                high->type.setValue(context, maxType);
            if (high->value.value() != maxText)
                high->value.setValue(context, maxText);
            return true;
        },
        QCoreApplication::translate("QObject", "Change Module node value"));
}

} // namespace Zel::ModuleDataControl::ModuleAnnotationAccess
