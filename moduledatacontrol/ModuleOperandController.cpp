#include "moduledatacontrol/ModuleOperandController.h"

#include <optional>

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLOperandValue.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "core/CommandGroupBlock.h"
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
    // A value whose text cannot be stored as it is (refused by the module
    // text writer, or holding a character XML cannot hold) is refused here:
    // stored, it would read back as another value or fail every save.
    const std::optional<std::string> stored = storedValueText(value);
    auto* operand = dynamic_cast<MDLOperandValue*>(getOperand().get());
    if (!stored || !operand)
        return false;
    const std::string& text = *stored;
    // The group closes also when a listener throws; a listener of the
    // value may end this controller.
    Ptv::Core::CommandGroupBlock group(
        QCoreApplication::translate("Zel::ModuleDataControl::ModuleOperandController", "Change node value"));
    const Ptv::Core::LifeGuard alive(this);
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
    if (alive)
        setIsDefaultValue(isDefaultValue);
    group.end();
    return true;
}

} // namespace Zel::ModuleDataControl
