/*
 * Finds material definitions in the loaded modules in two ways. A database name leads to its one
 * module, which is asked directly, while a simple name is compared with every definition of every
 * module. Both read the modules afresh and give null or an empty list when the context or its
 * module manager is gone.
 */
#include "iray/MaterialDefinitionMgr.h"

#include "iray/AnnotationsController.h"
#include "iray/MDLNames.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

MaterialDefinition::SPtr MaterialDefinitionMgr::getMaterialDefinition(const std::string& name) const
{
    if (name.empty() || !m_context)
        return nullptr;
    const auto modules = m_context->getMDLModuleMgr().lock();
    const std::string moduleName = getModuleDatabaseName(name).str();
    const auto module = modules && !moduleName.empty() ? modules->getModule(moduleName) : nullptr;
    return module ? module->getMaterialDefinition(name) : nullptr;
}

std::vector<MaterialDefinition::SPtr> MaterialDefinitionMgr::getMaterialDefinitions(const std::string& simpleName,
                                                                                    bool includeHidden) const
{
    std::vector<MaterialDefinition::SPtr> found;
    const auto modules = m_context && !simpleName.empty() ? m_context->getMDLModuleMgr().lock() : nullptr;
    if (!modules)
        return found;
    for (const auto& module : modules->getModules()) {
        for (const auto& definition : module->getMaterialDefinitions()) {
            // The signature is left out of the comparison, so one simple name can match several
            // overloads and definitions from different modules.
            if (getSimpleNameWithoutSignature(definition->getName()) != simpleName)
                continue;
            // Starts as false so that a definition without an annotations controller counts as
            // visible.
            bool hidden = false;
            if (const auto& annotations = definition->getAnnotationsController())
                annotations->isHidden(hidden);
            if (!hidden || includeHidden)
                found.push_back(definition);
        }
    }
    return found;
}

MaterialDefinitionMgr::MaterialDefinitionMgr(Context* context) : m_context(context)
{
}

Context* MaterialDefinitionMgr::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
