/*
 * Reads and writes a stored operand tree as a renderer value, using visitors driven by
 * `OperationOnOperand::apply`. A write takes two walks: `OperandTreeFit` first goes over the tree
 * and records no edit, then `UpdateFromIRayData` goes over it again and changes texts, types and
 * array lengths. The second walk cannot take back what it has written, so the first must accept
 * the value before it starts. Both see the same operands in the same order, except that items an
 * array has yet to gain are tried on temporary operands.
 */
#include "mdldatacontrol/MDLOperandController.h"

#include <QCoreApplication>
#include <QString>

#include "data/ModificationContext.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/OperationOnOperand.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

/// Writes a value into the operand tree, each change an edit of its own
/// inside the caller's command group.
class UpdateFromIRayData : public MDLOperandControllerImpl::OperationOnOperand
{
public:
    bool onValue(MDLOperandValue& operand, const Ptv::IRay::Data::SPtr& data) const override
    {
        // The edit works on a box and on copies of the two strings, so it depends on neither the
        // `operand` reference nor `data`. An operand that the box no longer finds is passed over
        // as a success.
        const Ptv::Data::DataPointerBox<MDLOperandValue> box(&operand);
        const std::string text = data->toString();
        const std::string type = data->getType() ? data->getType()->getName().str() : std::string();
        Ptv::MVXDataControl::GraphEdits::run(
            [box, text, type](Ptv::Data::ModificationContext& context) {
                MDLOperandValue* target = box.get();
                if (!target)
                    return true;
                // Text and type are compared one by one, so a value equal to the stored one sets
                // neither field, and a new text of the same type sets just the text.
                if (target->value.value() != text)
                    target->value.setValue(context, text);
                if (target->type.value() != type)
                    target->type.setValue(context, type);
                return true;
            },
            QCoreApplication::translate("QObject", "Change MDL node value"));
        return true;
    }

    // Runs before `apply` lists the array's items, so items appended here are visited by the same
    // walk and receive their element's value instead of staying at the default.
    void onArray(MDLOperandArray& operand, const std::shared_ptr<Ptv::IRay::MDLArray>& array,
                 std::uint64_t itemCount) const override
    {
        const std::uint64_t count = array->getElements().size();
        if (count == itemCount)
            return;
        const Ptv::Data::DataPointerBox<MDLOperandArray> box(&operand);
        const Ptv::IRay::Type::SPtr elementType = array->getArrayType()->getElementType(0);
        Ptv::MVXDataControl::GraphEdits::run(
            [box, count, elementType](Ptv::Data::ModificationContext& context) {
                MDLOperandArray* target = box.get();
                return target && resizeOperandArray(*target, context, count, elementType);
            },
            QCoreApplication::translate("QObject", "Resize MDL Array"));
    }
};

/// Changes nothing: tells whether the writing walk would succeed. Items an
/// array would gain are checked on the operands they would be made of.
class OperandTreeFit : public MDLOperandControllerImpl::OperationOnOperand
{
public:
    /// A text that a package cannot store as it is (a string holding
    /// U+0001, say) would fail every later save of the package: the value
    /// does not fit.
    bool onValue(MDLOperandValue&, const Ptv::IRay::Data::SPtr& data) const override
    {
        // `apply` drops the result of `onValue`, so a refusal has to be remembered in `m_fits`;
        // returning false here would go unnoticed.
        if (!data || !storedDataText(*data))
            m_fits = false;
        return true;
    }

    void onArray(MDLOperandArray&, const std::shared_ptr<Ptv::IRay::MDLArray>& array,
                 std::uint64_t itemCount) const override
    {
        const Ptv::IRay::DataList& elements = array->getElements();
        // Operands that already exist are reached by the walk itself, and a shorter array needs no
        // new ones. With 2 stored items and 5 elements, the loop below tries elements 2, 3 and 4.
        if (elements.size() <= itemCount)
            return;
        const Ptv::IRay::Data::SPtr initial =
            Ptv::IRay::DataFactory(currentIRayContext()).createData(array->getArrayType()->getElementType(0));
        // Without a default `resizeOperandArray` appends nothing either, so there are no new items
        // to check.
        if (!initial)
            return;
        for (std::size_t index = std::size_t(itemCount); index < elements.size() && m_fits; ++index) {
            // The item is built the way the resize would build it and is freed at the end of the
            // round. Applying this same visitor to it also covers arrays nested in the element.
            const auto item = createOperandFromData(std::string(), initial, false);
            if (item && elements[index] && !apply(*item, elements[index]))
                m_fits = false;
        }
    }

    bool fits() const { return m_fits; }

private:
    // Mutable because the visitor's callbacks are const. It goes from true to false and never
    // back, so each check needs a fresh object.
    mutable bool m_fits = true;
};

} // namespace

MDLOperandController::MDLOperandController(const OperandBox& operand)
    : ModuleOperandBaseController(operand)
{
}

MDLOperandController::~MDLOperandController() = default;

bool MDLOperandController::setValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue, MDLGraphNodeController*)
{
    return writeValue(value, isDefaultValue);
}

bool MDLOperandController::writeValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue)
{
    MDLOperandBase* operand = getOperand().get();
    if (!value || !value->getType() || !operand || !getOperandType(*operand))
        return false;
    // The walk writes as it goes: a value that does not fit is refused
    // before anything is written.
    const OperandTreeFit fit;
    // Both tests are needed: `apply` reports a struct or array that meets a value of another kind,
    // `fits` reports a text that cannot be stored or a new array item that does not match.
    if (!fit.apply(*operand, value) || !fit.fits())
        return false;
    // Opened after the check, so a refused value leaves no group behind, and kept open to the end
    // of the method, so the default-value mark lands in the same group as the value.
    const Ptv::Core::CommandGroupBlock group(
        QCoreApplication::translate("Zel::MDLDataControl::MDLOperandController", "Change MDL node value"));
    const bool written = UpdateFromIRayData().apply(*operand, value);
    // The operand is asked for again because edits have run since `operand` was fetched; the mark
    // is set only if it is still there.
    if (written && getOperand())
        setIsDefaultValue(isDefaultValue);
    return written;
}

Ptv::IRay::Data::SPtr MDLOperandController::getValue() const
{
    const MDLOperandBase* operand = getOperand().get();
    return operand ? createIrayDataFromOperand(*operand) : nullptr;
}

Ptv::IRay::Type::SPtr MDLOperandController::getType() const
{
    const MDLOperandBase* operand = getOperand().get();
    return operand ? getOperandType(*operand) : nullptr;
}

} // namespace Zel::MDLDataControl
