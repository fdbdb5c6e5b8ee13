#pragma once

#include <memory>

#include "module/WidgetDesc.h"

namespace Ptv::Module {

class EnumDesc;

/// "Enum" ("combobox_enum"): a combo box over the items of one enum; its one
/// accepted type is the enum type of that description.
class WidgetDescComboBoxEnum : public WidgetDesc
{
public:
    /// Over a new enum "dummy" without items.
    WidgetDescComboBoxEnum();
    explicit WidgetDescComboBoxEnum(std::shared_ptr<EnumDesc> desc);
    ~WidgetDescComboBoxEnum() override;

    /// A new combo box over the type's enum description (over a new empty
    /// "dummy" when it has none), never null and never this one.
    std::shared_ptr<const WidgetDesc> createForType(const Type& type) const override;
};

} // namespace Ptv::Module
