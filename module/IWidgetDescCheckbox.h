#pragma once

namespace Ptv::Module {

/// Marks a widget descriptor as one of the check boxes.
class IWidgetDescCheckbox
{
};

} // namespace Ptv::Module
