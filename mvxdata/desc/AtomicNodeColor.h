#pragma once

#include "mvxdata/desc/FiltersEnum.h"

namespace Ptv::MVXData::Desc {

/// Display colour of an atomic node kind (0 to 26, graph instances
/// included): red, green and blue 0 to 255, alpha 255. A kind outside 0 to
/// 26 gives opaque black. Always true.
bool getAtomicNodeColor(const FiltersEnum& kind, int& red, int& green, int& blue, int& alpha);

} // namespace Ptv::MVXData::Desc
