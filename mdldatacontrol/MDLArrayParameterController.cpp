/*
 * Edits the items of an array operand, with one undoable graph edit per insertion, move or
 * removal. Each method first checks the operand and index outside the edit, so a bad request
 * records nothing, then finds the array again through a pointer box inside it. A listener on the
 * same item list turns its changes into the signal, so the edit methods never emit it themselves.
 */
#include "mdldatacontrol/MDLArrayParameterController.h"

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "iray/types/DataFactory.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;

namespace {

QString arrayParameterText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLArrayParameterController", text);
}

} // namespace

MDLArrayParameterController::MDLArrayParameterController(const OperandBox& operand)
    : MDLParameterController(operand)
{
    m_itemsListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT signalItemListChanged(); });
    // An operand that is no array gets no listener; such a controller exists but never signals,
    // and its edit methods return early.
    if (auto* array = dynamic_cast<MDLOperandArray*>(getOperand().get()))
        array->items.addListener(m_itemsListener);
}

MDLArrayParameterController::~MDLArrayParameterController() = default;

MDLParameterController::SPtr MDLArrayParameterController::insertItem(std::uint32_t index)
{
    auto* array = dynamic_cast<MDLOperandArray*>(getOperand().get());
    // The index may equal the size here, unlike in the other two methods: with 3 items, 0 to 3 are
    // accepted and 3 appends.
    if (!array || index > array->items.size())
        return nullptr;
    const Ptv::Data::DataPointerBox<MDLOperandArray> box(array);
    const Ptv::IRay::Type::SPtr itemType = getItemType();
    // Shared with the edit, which works on its own captured copies, so the new operand can be
    // handed back after the run.
    auto inserted = std::make_shared<OperandBox>();
    Ptv::MVXDataControl::GraphEdits::run(
        [box, index, itemType, inserted](Ptv::Data::ModificationContext& context) {
            MDLOperandArray* target = box.get();
            const Ptv::IRay::Data::SPtr initial =
                Ptv::IRay::DataFactory(currentIRayContext()).createData(itemType);
            if (!target || !initial)
                return false;
            // The name is chosen against the list as it stands before the insertion.
            auto item = createOperandFromData(makeUniqueArrayItemName(target->items, index), initial, true);
            if (!item)
                return false;
            *inserted = OperandBox(item.get());
            // The box must be filled before this line: release() empties the unique pointer and
            // passes the item to the list.
            target->items.insert(context, index, item.release());
            return true;
        },
        arrayParameterText("Add new MDL parameter in array"));
    // The box is still empty when the edit answered false, which gives null.
    return *inserted ? create(*inserted) : nullptr;
}

void MDLArrayParameterController::moveItem(std::uint32_t from, std::uint32_t to)
{
    auto* array = dynamic_cast<MDLOperandArray*>(getOperand().get());
    if (!array || from >= array->items.size() || to >= array->items.size())
        return;
    const Ptv::Data::DataPointerBox<MDLOperandArray> box(array);
    Ptv::MVXDataControl::GraphEdits::run(
        [box, from, to](Ptv::Data::ModificationContext& context) {
            MDLOperandArray* target = box.get();
            if (!target)
                return false;
            // The list takes an offset, not a target index: from 4 to 1 passes -3. Subtracting in
            // 64 bits first keeps the unsigned indexes from wrapping.
            target->items.move(context, from, std::int32_t(std::int64_t(to) - std::int64_t(from)));
            return true;
        },
        arrayParameterText("Move MDL parameter in array"));
}

void MDLArrayParameterController::removeItem(std::uint32_t index)
{
    auto* array = dynamic_cast<MDLOperandArray*>(getOperand().get());
    if (!array || index >= array->items.size())
        return;
    const Ptv::Data::DataPointerBox<MDLOperandArray> box(array);
    Ptv::MVXDataControl::GraphEdits::run(
        [box, index](Ptv::Data::ModificationContext& context) {
            MDLOperandArray* target = box.get();
            // The index is compared again with the list the edit really works on, as the check
            // above ran before the edit.
            if (!target || index >= target->items.size())
                return false;
            target->items.eraseRange(context, index, 1);
            return true;
        },
        arrayParameterText("Remove MDL parameter in array"));
}

} // namespace Zel::MDLDataControl
