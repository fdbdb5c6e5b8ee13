/*
 * Keeps modules in a table by name and turns files under search paths into entries of it. A file's
 * absolute form gives its name, `createModule` makes the module, and the table holds it before
 * `moduleAdded` is emitted; on the way out `moduleRemoved` comes first and the erase after.
 * Emissions are counted per signal, and a non-zero count refuses a nested change of the same kind.
 * Since a listener may end the manager, loops that go on after an emission first look at a weak
 * copy of `m_life`.
 */
#include "module/ModuleMgr.h"

#include <algorithm>

#include "module/Module.h"
#include "module/ModulePaths.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/QualifiedName.h"
#include "module/ScopedCount.h"

namespace Ptv::Module {

ModuleMgr::ModuleMgr() = default;

ModuleMgr::~ModuleMgr() = default;

void ModuleMgr::reservedHook()
{
}

void ModuleMgr::onUnloadAll()
{
}

std::string ModuleMgr::absolutePathForm(const std::string& path)
{
    std::string absolute;
    if (!absoluteFilePath(absolute, path))
        return std::string();
    return cleanPathText(absolute);
}

bool ModuleMgr::addModule(const std::shared_ptr<Module>& module)
{
    if (m_announcingAdded != 0 || !module || module->getName().empty())
        return false;
    // Stored before it is announced, so a `moduleAdded` listener can already find the module by
    // name. A taken name keeps its present module.
    if (!m_modules.try_emplace(module->getName(), module).second)
        return false;
    announceAdded(module);
    return true;
}

void ModuleMgr::announceAdded(const std::shared_ptr<Module>& module)
{
    const ScopedCount counting(m_announcingAdded, m_life);
    moduleAdded.emit(module);
}

bool ModuleMgr::removeModule(const std::shared_ptr<Module>& module)
{
    if (m_announcingRemoved != 0 || !module)
        return false;
    auto it = m_modules.find(module->getName());
    if (it == m_modules.end()) {
        // A module loaded from a file is stored under the name made from
        // the file, which its own name may differ from.
        it = std::find_if(m_modules.begin(), m_modules.end(),
                          [&module](const auto& entry) { return entry.second == module; });
        if (it == m_modules.end())
            return false;
    }
    // The stored module is the one that leaves, whichever object of its
    // name was given.
    removeStored({{it->first, it->second}});
    return true;
}

bool ModuleMgr::removeStored(const std::vector<StoredModule>& modules)
{
    // Held in a local, so the test after the emission reads nothing of a manager that may be gone.
    const std::weak_ptr<const void> life = m_life;
    for (const StoredModule& stored : modules) {
        const std::string& key = stored.first;
        const std::shared_ptr<Module>& module = stored.second;
        // By the key it is stored under, which need not be its own name.
        const auto isStored = [this, &key, &module] {
            const auto it = m_modules.find(key);
            return it != m_modules.end() && it->second == module ? it : m_modules.end();
        };
        if (isStored() == m_modules.end())
            continue; // gone meanwhile
        {
            const ScopedCount counting(m_announcingRemoved, m_life);
            moduleRemoved.emit(module);
        }
        if (life.expired())
            return false;
        // Looked up again because the listener may have changed the table, which can leave an
        // earlier iterator unusable. The caller's copy in `modules` keeps the module alive past
        // the erase, so its destructor does not run while the table is being changed.
        const auto it = isStored();
        if (it != m_modules.end())
            m_modules.erase(it);
    }
    return true;
}

std::weak_ptr<Module> ModuleMgr::findModule(const std::string& name) const
{
    if (name.empty())
        return {};
    const auto it = m_modules.find(name);
    // The table keeps ownership: a caller has to lock the result before using the module.
    return it != m_modules.end() ? std::weak_ptr<Module>(it->second) : std::weak_ptr<Module>();
}

std::shared_ptr<Module> ModuleMgr::getModuleOfPluginDesc(const std::shared_ptr<PluginDesc>& desc) const
{
    if (!desc || desc->getIdentifier().empty())
        return nullptr;
    return findModule(getModuleName(desc->getIdentifier())).lock();
}

std::shared_ptr<PluginDesc> ModuleMgr::getPluginDesc(const std::string& identifier) const
{
    const std::string moduleName = getModuleName(identifier);
    if (moduleName.empty())
        return nullptr;
    const std::shared_ptr<Module> module = findModule(moduleName).lock();
    if (!module)
        return nullptr;
    const PluginDescMgr* pluginDescs = module->getPluginDescMgr();
    return pluginDescs ? pluginDescs->getPluginDesc(identifier) : nullptr;
}

void ModuleMgr::forAllModules(const std::function<bool(const std::weak_ptr<Module>&)>& function) const
{
    if (!function)
        return;
    // A copy of the table: the function may load or remove modules.
    std::vector<std::weak_ptr<Module>> modules;
    // The entries are weak, so the walk keeps no module alive: one removed by an earlier call may
    // reach the function expired.
    modules.reserve(m_modules.size());
    for (const auto& [name, module] : m_modules)
        modules.emplace_back(module);
    for (const std::weak_ptr<Module>& module : modules) {
        if (!function(module))
            return;
    }
}

bool ModuleMgr::addSearchPath(const std::string& path)
{
    const std::string absolute = absolutePathForm(path);
    if (hasSearchPath(absolute))
        return true;
    m_searchPaths.push_back(absolute);
    loadModulesFrom(absolute);
    return true;
}

bool ModuleMgr::addSearchPaths(const std::vector<std::string>& paths)
{
    // A separate list, since listeners called during loading may change `m_searchPaths`. A path
    // given twice is loaded once, as `hasSearchPath` already sees the first.
    std::vector<std::string> added;
    for (const std::string& path : paths) {
        std::string absolute = absolutePathForm(path);
        if (hasSearchPath(absolute))
            continue;
        m_searchPaths.push_back(absolute);
        added.push_back(std::move(absolute));
    }
    const std::weak_ptr<const void> life = m_life;
    // Loading starts once the new paths are all in place, because a file's name depends on the
    // first search path that holds it.
    for (const std::string& path : added) {
        loadModulesFrom(path);
        if (life.expired())
            break;
    }
    return true;
}

bool ModuleMgr::removeSearchPath(const std::string& path)
{
    if (m_announcingRemoved != 0)
        return false;
    const std::string absolute = absolutePathForm(path);
    if (!hasSearchPath(absolute))
        return false;
    // Chosen by file location alone, so modules that came in through a search path nested below
    // this one leave too.
    std::vector<StoredModule> under;
    for (const auto& [name, module] : m_modules) {
        if (module && isPathInside(module->getPath(), absolute))
            under.emplace_back(name, module);
    }
    // False means the manager is gone, so `m_searchPaths` must not be touched.
    if (!removeStored(under))
        return true;
    m_searchPaths.erase(std::remove(m_searchPaths.begin(), m_searchPaths.end(), absolute), m_searchPaths.end());
    return true;
}

bool ModuleMgr::hasSearchPath(const std::string& path) const
{
    const std::string absolute = absolutePathForm(path);
    return std::find(m_searchPaths.begin(), m_searchPaths.end(), absolute) != m_searchPaths.end();
}

void ModuleMgr::loadModulesFrom(const std::string& directory)
{
    const std::weak_ptr<const void> life = m_life;
    for (const std::string& file : listModuleFiles(directory)) {
        loadModule(file);
        if (life.expired())
            return;
    }
}

std::weak_ptr<Module> ModuleMgr::loadModule(const std::string& path)
{
    const std::string absolute = absolutePathForm(path);
    const std::string name = getModuleNameForFile(absolute);
    if (name.empty())
        return {};
    // Comes before the test of the count, so a `moduleAdded` listener can still ask for a file
    // whose module is present and get that module.
    if (const auto it = m_modules.find(name); it != m_modules.end())
        return it->second;
    if (m_announcingAdded != 0)
        return {};
    std::shared_ptr<Module> module = createModule(name, absolute);
    if (!module)
        return {};
    const auto [it, added] = m_modules.try_emplace(name, module);
    if (!added)
        return it->second; // created meanwhile by a nested load
    announceAdded(module);
    // Returned from the local pointer, not through `it`: a listener may have changed the table or
    // ended the manager.
    return module;
}

std::string ModuleMgr::getModuleNameForFile(const std::string& absolutePath)
{
    if (absolutePath.empty())
        return std::string();
    const std::string path = cleanPathText(absolutePath);
    // The first match in list order wins, not the deepest: with "/lib" before "/lib/sub", the file
    // "/lib/sub/m.mdl" gives "sub::m" to `makeModuleName`.
    for (const std::string& searchPath : m_searchPaths) {
        if (path == searchPath || !isPathInside(path, searchPath))
            continue;
        // One more character is cut for the slash unless the search path ends in one, as "/" does.
        // "/lib" cuts 5 characters from "/lib/a/b.mdl" and leaves "a/b.mdl", which ends up as
        // "a::b".
        const std::size_t prefix = searchPath.size() + (searchPath.empty() || searchPath.back() != '/' ? 1 : 0);
        std::string remainder = path.substr(std::min(prefix, path.size()));
        if (remainder.empty())
            continue;
        // The extension is cut from the file name alone: "x.old/c" and
        // "x.old/d" are two modules.
        const std::size_t fileStart = remainder.rfind('/') == std::string::npos ? 0 : remainder.rfind('/') + 1;
        const std::size_t dot = remainder.rfind('.');
        if (dot != std::string::npos && dot >= fileStart)
            remainder.erase(dot);
        std::string relative;
        relative.reserve(remainder.size() + 8);
        for (const char c : remainder) {
            if (c == '/')
                relative += "::";
            else
                relative += c;
        }
        return makeModuleName(relative);
    }
    return removeTrailingScope(path);
}

void ModuleMgr::unloadAllModules()
{
    if (m_announcingRemoved != 0)
        return;
    // Runs before the copy is made, so modules the hook adds or removes are taken into account.
    // The search paths stay.
    onUnloadAll();
    std::vector<StoredModule> modules;
    modules.reserve(m_modules.size());
    for (const auto& [name, module] : m_modules) {
        if (module)
            modules.emplace_back(name, module);
    }
    removeStored(modules);
}

} // namespace Ptv::Module
