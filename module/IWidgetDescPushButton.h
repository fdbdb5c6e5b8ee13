#pragma once

namespace Ptv::Module {

/// Marks a widget descriptor as one of the push buttons.
class IWidgetDescPushButton
{
};

} // namespace Ptv::Module
