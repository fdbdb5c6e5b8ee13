#include "moduledatacontrol/ValueOperand.h"

#include "mdldata/content/MDLOperandValue.h"

namespace Zel::ModuleDataControl {

Zel::MDLData::Content::MDLOperandValue* createValueOperand(const std::string& name, const Ptv::Module::Value& value,
                                                           bool acceptConnection, bool isDefaultValue)
{
    if (value.isEmpty())
        return nullptr;
    auto* operand = new Zel::MDLData::Content::MDLOperandValue();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(value.getType().toString());
    operand->value.setValueNoHistory(value.toTypedString(nullptr, true));
    operand->metaData.acceptConnection.setValueNoHistory(acceptConnection);
    operand->metaData.isDefaultValue.setValueNoHistory(isDefaultValue);
    return operand;
}

} // namespace Zel::ModuleDataControl
