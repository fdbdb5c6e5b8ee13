#pragma once

// The prefix sums live in the platform layer, where the stage's lists use
// them too.
#include "platform/PrefixSums.h"

namespace Ptv::Data {

using Ptv::Platform::PrefixSums;

} // namespace Ptv::Data
