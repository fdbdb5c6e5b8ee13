/*
 * Defines the virtual destructor that lets descriptions be deleted through their base.
 */
#include "mdldatacontrol/MDLGraphNodeDescription.h"

namespace Zel::MDLDataControl {

MDLGraphNodeDescription::~MDLGraphNodeDescription() = default;

} // namespace Zel::MDLDataControl
