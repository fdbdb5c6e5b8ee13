#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "module/Signal.h"

namespace Ptv::Module {

class Module;
class PluginDesc;

/// The registry of loaded modules: keeps them by name, loads them from the
/// files under its search paths, names a module after its file's place
/// under a search path, announces modules added and removed, and finds the
/// module of a qualified name and the plug-in description of an
/// identifier. What a module file is, how a directory is listed and how a
/// relative name becomes a module name are the concrete manager's.
///
/// Paths are compared in their absolute form with "." and ".." taken back
/// (`cleanPathText`), so "/lib/" and "/lib/x/.." name the same search path
/// and "/lib/../etc/m.mdl" does not lie under "/lib". Removals announce the
/// module that leaves the table and walk a copy of the table, so listeners
/// may change the manager. A listener runs under its signal's lock: from a
/// `moduleAdded` listener additions are refused, from a `moduleRemoved`
/// listener removals are (false, nothing changed, nothing announced)
/// instead of re-entering the lock. A listener may end the manager: the
/// operation that announced then stops without touching it.
class ModuleMgr
{
public:
    using ModuleSignal = Signal<const std::shared_ptr<Module>&>;

    ModuleMgr();
    virtual ~ModuleMgr();
    ModuleMgr(const ModuleMgr&) = delete;
    ModuleMgr& operator=(const ModuleMgr&) = delete;

    ModuleSignal moduleAdded;
    ModuleSignal moduleRemoved;

    /// The module of the file, or null when the file is no module.
    virtual std::shared_ptr<Module> createModule(const std::string& name, const std::string& absolutePath) = 0;
    /// The module files under the directory.
    virtual std::vector<std::string> listModuleFiles(const std::string& directory) = 0;
    /// The module name of a "::"-separated name made from a file's place
    /// under a search path.
    virtual std::string makeModuleName(const std::string& relativeName) = 0;
    /// A hook for concrete managers; the manager itself never calls it and
    /// it does nothing here.
    virtual void reservedHook();
    /// Called first by `unloadAllModules`.
    virtual void onUnloadAll();

    /// Stores the module under its name and announces it; false for null,
    /// an empty name or a name already present.
    bool addModule(const std::shared_ptr<Module>& module);
    /// Announces and erases the module stored under the module's name
    /// (which may be another object of that name), else the module itself
    /// where it is stored under another name (one loaded from a file whose
    /// name differs from its own); false when neither is.
    bool removeModule(const std::shared_ptr<Module>& module);
    /// The module stored under exactly `name`; empty when none.
    std::weak_ptr<Module> findModule(const std::string& name) const;
    /// The module named by the module part of the description's identifier.
    std::shared_ptr<Module> getModuleOfPluginDesc(const std::shared_ptr<PluginDesc>& desc) const;
    /// The description registered under `identifier` in the module named
    /// by its module part.
    std::shared_ptr<PluginDesc> getPluginDesc(const std::string& identifier) const;
    /// Calls `function` for every module until it returns false.
    void forAllModules(const std::function<bool(const std::weak_ptr<Module>&)>& function) const;
    std::size_t getModuleCount() const { return m_modules.size(); }

    /// Appends the path's absolute form (once) and loads the modules under
    /// it. Always true.
    bool addSearchPath(const std::string& path);
    /// Appends every new path, then loads the modules under each of them.
    bool addSearchPaths(const std::vector<std::string>& paths);
    /// Unloads the modules whose files lie under the path and drops the
    /// path; false when it is no search path.
    bool removeSearchPath(const std::string& path);
    bool hasSearchPath(const std::string& path) const;
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    /// `loadModule` of every file that `listModuleFiles` gives.
    void loadModulesFrom(const std::string& directory);
    /// The module of the file, loaded (and announced) unless a module of
    /// its name is present; empty when the file gives no module.
    std::weak_ptr<Module> loadModule(const std::string& path);
    /// The module name of a file: the "::"-joined path below the first
    /// search path holding it, its file name without extension, through
    /// `makeModuleName`; the path itself for a file outside every search
    /// path.
    std::string getModuleNameForFile(const std::string& absolutePath);
    /// Calls `onUnloadAll`, then announces and erases every module.
    void unloadAllModules();

    /// The absolute form of a path with "." and ".." taken back; empty for
    /// an empty path.
    static std::string absolutePathForm(const std::string& path);

private:
    /// A module with the key the table holds it under (the name made from
    /// its file when it was loaded, which its own name may differ from).
    using StoredModule = std::pair<std::string, std::shared_ptr<Module>>;

    /// Announces and erases each of the modules that is still stored under
    /// its key; false when a listener ended the manager (nothing of it may
    /// be touched then).
    bool removeStored(const std::vector<StoredModule>& modules);

    /// Emits `moduleAdded`, counting the emission in `m_announcingAdded`.
    void announceAdded(const std::shared_ptr<Module>& module);

    std::unordered_map<std::string, std::shared_ptr<Module>> m_modules;
    std::vector<std::string> m_searchPaths;
    /// Emissions of `moduleAdded` and `moduleRemoved` under way.
    int m_announcingAdded = 0;
    int m_announcingRemoved = 0;
    /// Expires with the manager: what runs its listeners checks it after.
    const std::shared_ptr<const void> m_life = std::make_shared<char>();
};

} // namespace Ptv::Module
