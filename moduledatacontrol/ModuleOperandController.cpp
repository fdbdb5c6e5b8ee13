#include "moduledatacontrol/ModuleOperandController.h"

#include <QCoreApplication>

#include "core/CommandGroups.h"
#include "core/ComponentsTable.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLOperandValue.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLOperandValue;

ModuleOperandController::ModuleOperandController(const OperandBox& operand)
    : ModuleOperandBaseController(operand)
{
}

Ptv::Module::Type ModuleOperandController::getType() const
{
    return typeFromText(getOperand() ? getOperand()->type.value() : std::string());
}

Ptv::Module::Type ModuleOperandController::typeFromText(const std::string& text)
{
    for (const auto& component : Ptv::Core::ComponentsTable::getComponents<Ptv::MVXDataControl::DataComponent>()) {
        const auto* moduleComponent = dynamic_cast<const ModuleDataComponent*>(component.data());
        if (!moduleComponent)
            continue;
        Ptv::Module::Type type = moduleComponent->getTypeFromString(text);
        if (!type.isEmpty())
            return type;
    }
    return Ptv::Module::Type::fromString(text);
}

Ptv::Module::Value ModuleOperandController::getValue() const
{
    const auto* operand = dynamic_cast<const MDLOperandValue*>(getOperand().get());
    return Ptv::Module::Value::fromString(operand ? operand->value.value() : std::string(), getType());
}

bool ModuleOperandController::setValue(const Ptv::Module::Value& value, bool isDefaultValue)
{
    if (value.isEmpty() || !(value.getType() == getType()))
        return false;
    // A value that is no finite number has no place between the ranges of
    // an exposed node's parameter.
    if (!Ptv::Module::Value::isFinite(value) && ModuleNodeController::isRangedOperand(getOperand().get()))
        return false;
    Ptv::Core::beginUndoableCommandGroup(
        QCoreApplication::translate("Zel::ModuleDataControl::ModuleOperandController", "Change node value"));
    bool written = false;
    const std::string text = value.toTypedString(&written, true);
    auto* operand = dynamic_cast<MDLOperandValue*>(getOperand().get());
    if (written && operand) {
        if (text != operand->value.value()) {
            const Ptv::Data::DataPointerBox<MDLOperandValue> box(operand);
            Ptv::MVXDataControl::GraphEdits::run(
                [box, text](Ptv::Data::ModificationContext& context) {
                    if (MDLOperandValue* target = box.get())
                        target->value.setValue(context, text);
                    return true;
                },
                QCoreApplication::translate("QObject", "Change Module node value"));
        }
        setIsDefaultValue(isDefaultValue);
    }
    Ptv::Core::endCommandGroup();
    return written && operand;
}

} // namespace Zel::ModuleDataControl
