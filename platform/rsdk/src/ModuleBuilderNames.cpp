/*
 * Finds what a written name means for the module being built: modules, types, functions and files.
 * A qualified name is looked up in the one module it gives, while a plain name goes through
 * searchOrder(), the module itself first and then its imports. Types and functions that are not
 * exported are found in the module itself alone. Most lookups report a miss as null or as an empty
 * list, whereas resolveType() refuses an unknown type.
 */
#include "platform/rsdk/src/ModuleBuilder.h"

#include "core/FileDoor.h"

#include "platform/rsdk/src/ModuleNames.h"
#include "platform/rsdk/src/Transaction.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace rsdk::impl {

const ModuleDesc* ModuleBuilder::moduleNamed(const std::string& mdlName) const
{
    if (mdlName == m_module->mdlName)
        return m_module.get();
    const auto found = m_visible.find(mdlName);
    return found == m_visible.end() ? nullptr : found->second.get();
}

const std::vector<const ModuleDesc*>& ModuleBuilder::searchOrder() const
{
    // The imports are known before the build starts: the order is made once.
    if (m_searchOrder.empty()) {
        // The module itself goes in without a test, so the list is never empty once made. The set
        // keeps a repeated import from being searched twice.
        std::unordered_set<const ModuleDesc*> placed{m_module.get()};
        m_searchOrder.push_back(m_module.get());
        for (const std::string& imported : m_module->imports) {
            const ModuleDesc* module = moduleNamed(imported);
            if (module && placed.insert(module).second)
                m_searchOrder.push_back(module);
        }
    }
    return m_searchOrder;
}

// Keys for overloads start with the module's name, unlike those for types, which start with
// mdlName. The builtins module is the exception and uses mdl.
std::string ModuleBuilder::functionKey(const ModuleDesc& module, const std::string& simple)
{
    return (module.mdlName == "::<builtins>" ? std::string("mdl") : module.name) + "::" + simple;
}

TypeRef ModuleBuilder::declaredType(const ModuleDesc& module, const std::string& symbol, bool own)
{
    const auto found = module.typesBySymbol.find(symbol);
    if (found == module.typesBySymbol.end())
        return nullptr;
    const auto& [type, exported] = module.types[found->second];
    return own || exported ? type : nullptr;
}

void ModuleBuilder::refuseOutOfBounds(const TypeRef& type, const std::string& name, int line)
{
    const std::string error = typeBoundsError(type);
    if (!error.empty())
        refuse(line, "type '" + name + "' " + error);
}

TypeRef ModuleBuilder::namedType(const std::string& name) const
{
    if (name.find("::") != std::string::npos) {
        const auto [moduleName, simple] = splitQualified(name);
        const ModuleDesc* module = moduleNamed(moduleName);
        return module ? declaredType(*module, moduleName + "::" + simple, module == m_module.get()) : nullptr;
    }
    // The first match wins, so a type of the module itself hides an imported one of the same name.
    for (const ModuleDesc* module : searchOrder()) {
        if (TypeRef type = declaredType(*module, module->mdlName + "::" + name, module == m_module.get()))
            return type;
    }
    return nullptr;
}

TypeRef ModuleBuilder::resolveType(const mdl::TypeSpec& spec) const
{
    // A plain builtin name wins over a declared type; a qualified name skips the builtins.
    TypeRef type = spec.name.find("::") == std::string::npos ? builtinType(spec.name) : nullptr;
    if (!type)
        type = namedType(spec.name);
    if (!type)
        refuse(spec.line, "unknown type '" + spec.name + "'");
    // The first dimension is wrapped first and so lies innermost, around the named type.
    for (const mdl::TypeSpec::Dimension& dimension : spec.dimensions)
        type = dimension.deferred ? deferredArrayType(type, dimension.symbol) : arrayType(type, dimension.size);
    // Each size is bounded by the parser; what they make together, through
    // arrays, structs and the modifier's alias alike (an alias is a level of
    // its own, as the factory and every walk over the type count it), is
    // bounded here, before any default value is made of the type.
    if (spec.modifiers)
        type = aliasType(type, spec.modifiers, spec.modifiers & MK_UNIFORM ? "uniform" : "varying");
    refuseOutOfBounds(type, mdl::writtenName(spec), spec.line);
    return type;
}

// The order of the result is the order in which call() tries the overloads.
std::vector<const DefinitionDesc*> ModuleBuilder::functionsNamed(const std::string& name) const
{
    std::vector<const DefinitionDesc*> found;
    auto collect = [&](const ModuleDesc& module, const std::string& simple) {
        const auto overloads = module.overloads.find(functionKey(module, simple));
        if (overloads == module.overloads.end())
            return;
        for (const DefinitionDesc* definition : overloads->second) {
            if (definition->exported || &module == m_module.get())
                found.push_back(definition);
        }
    };
    const auto [moduleName, simple] = splitQualified(name);
    if (!moduleName.empty()) {
        if (const ModuleDesc* module = moduleNamed(moduleName))
            collect(*module, simple);
        return found;
    }
    for (const ModuleDesc* module : searchOrder())
        collect(*module, simple);
    return found;
}

// Finds the shared pointer behind a definition. The definition must belong to the current or a
// visible module and be in its tables, because a null module is not tested for and at() throws on
// an unknown name. The returned reference points into the module's list, so it holds only while
// that list is not changed.
const std::shared_ptr<const DefinitionDesc>& ModuleBuilder::sharedDefinition(const DefinitionDesc& definition) const
{
    if (m_visibleByName.empty()) {
        for (const auto& [name, visible] : m_visible)
            m_visibleByName[visible->name] = visible.get(); // the last of a name, as a walk over them finds it
    }
    const auto found = m_visibleByName.find(definition.module);
    const ModuleDesc* module = found != m_visibleByName.end()            ? found->second
                               : m_module->name == definition.module ? m_module.get()
                                                                     : nullptr;
    const auto& list = definition.material ? module->materials : module->functions;
    const auto& index = definition.material ? module->materialsByName : module->functionsByName;
    return list[index.at(definition.name)];
}

std::string ModuleBuilder::resolveFile(const std::string& file, int line) const
{
    // A place whose look fails may hold the file: a later search path's
    // file of the name would be another one.
    const auto found = [line](const std::filesystem::path& candidate) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error))
            return true;
        // An error with an empty failure text counts as a plain miss.
        if (const std::string failure = Ptv::Core::FileDoor::lookFailure(error.value()); error && !failure.empty())
            refuse(line, Ptv::Core::FileDoor::cannotLookAt(candidate.string(), failure));
        return false;
    };
    if (!file.empty() && file.front() == '/') {
        for (const std::string& root : m_transaction.storeRecord()->state()->mdlPathsCopy()) {
            // With its slash the name would be absolute and would replace the root when joined.
            const std::filesystem::path candidate = std::filesystem::path(root) / file.substr(1);
            if (found(candidate))
                return candidate.lexically_normal().string();
        }
    } else if (!m_module->fileName.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(m_module->fileName).parent_path() / file;
        if (found(candidate))
            return candidate.lexically_normal().string();
    }
    return file;
}

} // namespace rsdk::impl
