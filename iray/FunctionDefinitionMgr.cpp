/*
 * Finds function definitions by asking the loaded modules on every call, keeping no results of its
 * own. Lookups by name derive the module from the name and ask that module alone, while lookups by
 * operator role walk the modules until one answers. A destroyed context, a missing module manager
 * or an unloaded module gives null or an empty list, so callers must test what they get.
 */
#include "iray/FunctionDefinitionMgr.h"

#include "iray/MDLNames.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

namespace {

// The module name is derived from the definition's own name; when that yields nothing, the result
// is null and no other module is searched.
MDLModule::SPtr moduleOf(Context* context, const std::string& name)
{
    const auto modules = context ? context->getMDLModuleMgr().lock() : nullptr;
    const std::string module = getModuleDatabaseName(name).str();
    return modules && !module.empty() ? modules->getModule(module) : nullptr;
}

// The first module with a definition for the role wins and later ones are not asked, so the answer
// can depend on the order of getModules.
FunctionDefinition::SPtr special(Context* context, MDLModule::SpecialDefinition role)
{
    const auto modules = context ? context->getMDLModuleMgr().lock() : nullptr;
    if (!modules)
        return nullptr;
    for (const auto& module : modules->getModules()) {
        if (auto found = module->getSpecialDefinition(role))
            return found;
    }
    return nullptr;
}

} // namespace

FunctionDefinition::SPtr FunctionDefinitionMgr::getFunctionDefinition(const std::string& name) const
{
    const auto module = moduleOf(m_context, name);
    return module ? module->getFunctionDefinition(name) : nullptr;
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getFunctionDefinitions(const std::string& name) const
{
    const auto overloads = getFunctionOverloads(name);
    // Returns one definition despite the plural name: the front of the module's list. Callers that
    // care about the signature need getFunctionOverloads.
    return overloads.empty() ? nullptr : overloads.front();
}

std::vector<FunctionDefinition::SPtr> FunctionDefinitionMgr::getFunctionOverloads(const std::string& name) const
{
    const auto module = moduleOf(m_context, name);
    return module ? module->getFunctionOverloads(name) : std::vector<FunctionDefinition::SPtr>();
}

bool FunctionDefinitionMgr::appendFunctionDefinitions(std::vector<FunctionDefinition::SPtr>& definitions,
                                                      const std::string& name) const
{
    const auto overloads = getFunctionOverloads(name);
    // Entries are neither cleared nor compared: two present plus three overloads make five, and a
    // second call with the same name makes eight.
    definitions.insert(definitions.end(), overloads.begin(), overloads.end());
    return !overloads.empty();
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getConversionFunctionDefinition(const Type::SPtr& source,
                                                                                 const Type::SPtr& target) const
{
    if (!source || !target)
        return nullptr;
    // The target names the function and the source its parameter: converting int to float builds
    // "float(int)", and swapping the arguments would ask for "int(float)" instead.
    const std::string text =
        getSimpleName(target->getName().str()) + "(" + getSimpleName(source->getName().str()) + ")";
    return getFunctionDefinition(toMDLDatabaseName(text));
}

// Null as long as no loaded module supplies the role, as with the four role getters below.
FunctionDefinition::SPtr FunctionDefinitionMgr::getArrayConstructorDefinition() const
{
    return special(m_context, MDLModule::SpecialDefinition::ArrayConstructor);
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getArrayIndexDefinition() const
{
    return special(m_context, MDLModule::SpecialDefinition::ArrayIndex);
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getArrayLengthDefinition() const
{
    return special(m_context, MDLModule::SpecialDefinition::ArrayLength);
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getCastDefinition() const
{
    return special(m_context, MDLModule::SpecialDefinition::Cast);
}

FunctionDefinition::SPtr FunctionDefinitionMgr::getTernaryOperatorDefinition() const
{
    return special(m_context, MDLModule::SpecialDefinition::Ternary);
}

FunctionDefinitionMgr::FunctionDefinitionMgr(Context* context) : m_context(context)
{
}

Context* FunctionDefinitionMgr::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
