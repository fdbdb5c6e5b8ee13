#include "mdldatacontrol/IRayContextAccess.h"

#include "core/ComponentsTable.h"
#include "iray/runtime/IRayMgr.h"

namespace Zel::MDLDataControl {

Ptv::IRay::Context* currentIRayContext()
{
    const QSharedPointer<Ptv::IRay::IRayMgr> manager = Ptv::Core::ComponentsTable::getComponent<Ptv::IRay::IRayMgr>();
    if (!manager || !manager->isStarted())
        return nullptr;
    return manager->getContext();
}

} // namespace Zel::MDLDataControl
