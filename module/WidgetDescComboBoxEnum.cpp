/*
 * Binds a combo box to one enum: the registered instance holds a placeholder enum, and
 * createForType makes a fresh descriptor around the enum of the requested type.
 */
#include "module/WidgetDescComboBoxEnum.h"

#include "module/EnumDesc.h"

namespace Ptv::Module {

WidgetDescComboBoxEnum::WidgetDescComboBoxEnum()
    : WidgetDescComboBoxEnum(std::make_shared<EnumDesc>("dummy"))
{
}

// Being of kind enum, this one type is enough for WidgetDescMgr::accepts to match.
WidgetDescComboBoxEnum::WidgetDescComboBoxEnum(std::shared_ptr<EnumDesc> desc)
    : WidgetDesc("combobox_enum", {Type::makeEnum(std::move(desc))}, "Enum")
{
}

WidgetDescComboBoxEnum::~WidgetDescComboBoxEnum() = default;

std::shared_ptr<const WidgetDesc> WidgetDescComboBoxEnum::createForType(const Type& type) const
{
    std::shared_ptr<EnumDesc> desc = type.getEnumDesc();
    if (!desc)
        return std::make_shared<WidgetDescComboBoxEnum>();
    return std::make_shared<WidgetDescComboBoxEnum>(std::move(desc));
}

} // namespace Ptv::Module
