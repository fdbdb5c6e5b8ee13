/*
 * Turns a module value into an operand in two stages: its text is produced and checked first, and
 * an operand is built only from text that passed.
 */
#include "moduledatacontrol/ValueOperand.h"

#include <QString>

#include "core/DomTools.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mvxdatacontrol/data/StorableText.h"

namespace Zel::ModuleDataControl {

bool isStorableText(const std::string& text)
{
    return Ptv::MVXDataControl::isStorableText(text);
}

std::optional<std::string> storedValueText(const Ptv::Module::Value& value)
{
    if (value.isEmpty())
        return std::nullopt;
    // The flag, not the text, tells whether the writer succeeded, so a refused value is not
    // mistaken for one with an empty text.
    bool written = false;
    std::string text = value.toTypedString(&written, true);
    if (!written || !isStorableText(text))
        return std::nullopt;
    return text;
}

Zel::MDLData::Content::MDLOperandValue* createValueOperand(const std::string& name, const Ptv::Module::Value& value,
                                                           bool acceptConnection, bool isDefaultValue)
{
    // Done before the allocation, so an empty or refused value returns null with nothing to free.
    const std::optional<std::string> text = storedValueText(value);
    if (!text)
        return nullptr;
    auto* operand = new Zel::MDLData::Content::MDLOperandValue();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(value.getType().toString());
    operand->value.setValueNoHistory(*text);
    operand->metaData.acceptConnection.setValueNoHistory(acceptConnection);
    operand->metaData.isDefaultValue.setValueNoHistory(isDefaultValue);
    return operand;
}

} // namespace Zel::ModuleDataControl
