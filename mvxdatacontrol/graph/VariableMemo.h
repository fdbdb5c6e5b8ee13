#pragma once

#include <unordered_map>

namespace Ptv::MVXDataControl {

/// Answers of the graphs already looked at during one variable check (1
/// reads the variable, 0 does not, -1 being looked at), so that graphs
/// reached through several or nested instances are looked at once and a
/// graph reaching itself adds nothing.
using VariableMemo = std::unordered_map<const void*, int>;

} // namespace Ptv::MVXDataControl
