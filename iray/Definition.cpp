/*
 * Tests the definition's own name for a version suffix.
 */
#include "iray/Definition.h"

#include "iray/MDLNames.h"

namespace Ptv::IRay {

bool Definition::hasVersionSuffix() const
{
    return getVersionSuffix(getName());
}

} // namespace Ptv::IRay
