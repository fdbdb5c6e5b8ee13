#pragma once

namespace Ptv::Module {

/// Selects one of the two property tables of a plug-in description.
enum IOType : int { IOTypeInput = 0, IOTypeOutput = 1 };

} // namespace Ptv::Module
