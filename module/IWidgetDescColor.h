#pragma once

namespace Ptv::Module {

/// Marks a widget descriptor as one of the colour editors.
class IWidgetDescColor
{
};

} // namespace Ptv::Module
