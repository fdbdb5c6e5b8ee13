/*
 * Begins the group in the constructor and ends it in the destructor, so nested scopes close
 * innermost first.
 */
#include "mdldatacontrol/ScopedCommandGroup.h"

#include "core/CommandGroups.h"

namespace Zel::MDLDataControl {

ScopedCommandGroup::ScopedCommandGroup(const QString& name)
{
    Ptv::Core::beginUndoableCommandGroup(name);
}

ScopedCommandGroup::~ScopedCommandGroup()
{
    Ptv::Core::endCommandGroup();
}

} // namespace Zel::MDLDataControl
