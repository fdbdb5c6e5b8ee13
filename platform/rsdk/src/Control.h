#pragma once

#include "platform/rsdk/Control.h"

namespace rsdk::impl {

/// The library's one control component.
IControl* control();

} // namespace rsdk::impl
