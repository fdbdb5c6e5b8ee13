/*
 * Reaches the renderer through the component table and looks up types in the MDL modules of a
 * given context. The manager is fetched anew on each call, so a context obtained earlier tells
 * nothing about the present state.
 */
#include "mdldatacontrol/IRayContextAccess.h"

#include "core/ComponentsTable.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/types/TypeMgr.h"

namespace Zel::MDLDataControl {

Ptv::IRay::Context* currentIRayContext()
{
    const QSharedPointer<Ptv::IRay::IRayMgr> manager = Ptv::Core::ComponentsTable::getComponent<Ptv::IRay::IRayMgr>();
    if (!manager || !manager->isStarted())
        return nullptr;
    return manager->getContext();
}

bool isIRayManagerRegistered()
{
    return Ptv::Core::ComponentsTable::getComponent<Ptv::IRay::IRayMgr>() != nullptr;
}

Ptv::IRay::Type::SPtr findTypeQuietly(Ptv::IRay::Context& context, const std::string& name)
{
    if (name.empty())
        return nullptr;
    const Ptv::IRay::MDLPath moduleName = Ptv::IRay::getModuleDatabaseName(name);
    const auto modules = context.getMDLModuleMgr().lock();
    // A manager that is gone or a name without a module part skips the module lookup.
    const auto module = modules && !moduleName.empty() ? modules->getModule(moduleName.str()) : nullptr;
    // A module that lacks the type does not end the search: the name may still be an array type.
    if (module) {
        if (Ptv::IRay::Type::SPtr type = module->getType(name))
            return type;
    }
    return Ptv::IRay::getArrayType(context, name);
}

} // namespace Zel::MDLDataControl
