#pragma once

namespace Ptv::Module {

/// Marks a widget descriptor as one of the sliders.
class IWidgetDescSlider
{
};

} // namespace Ptv::Module
