#pragma once

// The record of calls under way lives in the core now; the name is kept
// here until the USD stand-in takes it from there.
#include "core/CallsUnderWay.h"

namespace Ptv::Platform {
using CallsUnderWay = Ptv::Core::CallsUnderWay;
}
