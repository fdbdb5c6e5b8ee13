/*
 * Reports whether `getVersionSuffix` finds a version suffix in the definition's own name.
 */
#include "iray/materials/Definition.h"

#include "iray/types/MDLNames.h"

namespace Ptv::IRay {

bool Definition::hasVersionSuffix() const
{
    return getVersionSuffix(getName());
}

} // namespace Ptv::IRay
