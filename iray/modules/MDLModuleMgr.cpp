#include "iray/modules/MDLModuleMgr.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLFiles.h"
#include "iray/modules/MDLModuleMgrData.h"
#include "iray/modules/PathMgr.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/MDLNames.h"

#include <algorithm>

namespace Ptv::IRay {

MDLModuleMgr::Data::Data(Context* owner) : context(owner)
{
}

MDLModule::SPtr MDLModuleMgr::Data::findModule(const std::string& databaseName) const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto found = modules.find(databaseName == "mdl" ? getBuiltinsModuleDatabaseName() : databaseName);
    return found == modules.end() ? nullptr : found->second->module;
}

MDLModule::SPtr MDLModuleMgr::Data::getModule(const std::string& databaseName, bool announce)
{
    std::vector<MDLModule::SPtr> announced;
    const MDLModule::SPtr module = loadModule(databaseName, announce, announced);
    announceLoaded(announced);
    return module;
}

void MDLModuleMgr::Data::announceLoaded(const std::vector<MDLModule::SPtr>& loaded)
{
    // Announced once the loads are done and the table is free: a slot may
    // ask for modules on another thread, or end the manager (the modules
    // not announced yet then stay unannounced). A slot's exception
    // silences none of the later announcements: every module registered is
    // announced, and the first exception then reaches the caller.
    const Core::LifeGuard alive(this);
    Core::FirstFailure failure;
    for (const MDLModule::SPtr& module : loaded) {
        failure.run([&] { Q_EMIT signalMDLModuleAdded(module); });
        if (!alive)
            break;
    }
    failure.rethrow();
}

MDLModule::SPtr MDLModuleMgr::Data::loadModule(const std::string& databaseName, bool announce,
                                               std::vector<MDLModule::SPtr>& announced)
{
    // Under the table's lock from the look-up to the end of the loads: the
    // first use of a module on several threads at once loads it once.
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (databaseName == "mdl" || modules.count(databaseName))
        return findModule(databaseName);
    if (!context)
        return nullptr;
    // A module and the imports it brings that are not registered yet load
    // depth first, each registered before it loads so that the imports find
    // it (which ends a cycle), and each announced once its own imports are.
    // The walk keeps its place in an explicit stack: a chain of imports is
    // as deep as the modules make it.
    struct Loading
    {
        MDLModule::SPtr module;
        bool announce;
        std::size_t nextImport = 0;
    };
    std::vector<Loading> stack;
    const auto begin = [&](const std::string& name, bool announceIt) -> MDLModule::SPtr {
        auto info = std::make_shared<MDLModuleInfo>();
        info->module = std::make_shared<MDLModule>(*context, name);
        modules.emplace(name, info);
        order.push_back(name);
        if (!info->module->beginLoad()) {
            removeModule(info->module);
            return nullptr;
        }
        stack.push_back({info->module, announceIt});
        return info->module;
    };
    const MDLModule::SPtr module = begin(databaseName, announce);
    while (!stack.empty() && context) {
        Loading& top = stack.back();
        const std::vector<std::string>& imports = top.module->getImports();
        if (top.nextImport < imports.size()) {
            const std::string imported = imports[top.nextImport++];
            if (imported != "mdl" && !modules.count(imported))
                begin(imported, true); // invalidates `top`
            continue;
        }
        const Loading done = std::move(top);
        stack.pop_back();
        done.module->finishLoad();
        if (done.announce)
            announced.push_back(done.module);
    }
    return module;
}

MDLModule::SPtr MDLModuleMgr::Data::importModule(const MDLModuleLocation& location)
{
    if (!context)
        return nullptr;
    if (const auto& log = context->getLogMgr())
        logInfo(*log, "Importing MDL Module '" + location.path + "'...");
    auto* iray = dynamic_cast<IRayContext*>(context.data());
    rsdk::IMdl_factory* factory = context->getMdlFactory();
    rsdk::IMdl_impexp_api* impexp = iray ? iray->getMdlImpexpApi() : nullptr;
    std::int32_t result = -1;
    {
        // Opened on the scope directly: an import leaves the time stamp.
        const TransactionGuard guard = TransactionGuard::plain(*context);
        if (!factory || !impexp)
            return nullptr;
        const rsdk::Handle<rsdk::IMdl_execution_context> execution(factory->create_execution_context());
        result = impexp->load_module(guard.get(), toMDLName(location.databaseName).c_str(), execution.get());
        if (result != 0 && result != 1) {
            if (const auto& log = context->getLogMgr())
                log->logMessages(execution.get());
        }
    }
    if (result != 0 && result != 1)
        return nullptr;
    return getModule(location.databaseName, true);
}

void MDLModuleMgr::Data::scanSearchPaths(const std::vector<std::string>& folders)
{
    // A slot of an announcement may end the manager, or throw: the scan
    // then stops, or goes on and hands the first exception on at the end.
    auto* manager = qobject_cast<MDLModuleMgr*>(parent());
    const Core::LifeGuard alive(this);
    Core::FirstFailure failure;
    for (const std::string& folder : folders) {
        std::vector<std::string> files;
        if (alive)
            listFiles(folder, {"mdl", "mdr", "axf"}, true, files);
        for (const std::string& file : files) {
            if (!alive)
                break;
            failure.run([&] { manager->importModuleFile(file); });
        }
    }
    failure.rethrow();
}

bool MDLModuleMgr::Data::hasSearchPath(const std::string& path) const
{
    return std::find(searchPaths.begin(), searchPaths.end(), path) != searchPaths.end();
}

std::vector<MDLModule::SPtr> MDLModuleMgr::Data::getModules() const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    std::vector<MDLModule::SPtr> list;
    list.reserve(order.size());
    for (const std::string& name : order)
        list.push_back(modules.at(name)->module);
    return list;
}

bool MDLModuleMgr::Data::removeModule(const MDLModule::SPtr& module)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto entry = modules.begin(); entry != modules.end(); ++entry) {
        if (entry->second->module == module) {
            order.erase(std::find(order.begin(), order.end(), entry->first));
            modules.erase(entry);
            return true;
        }
    }
    return false;
}

bool MDLModuleMgr::Data::registerPath(const std::string& path) const
{
    const auto paths = context ? context->getPathMgr().lock() : nullptr;
    return paths && paths->addPath(PathMgr::MDL, path);
}

MDLModuleMgr::MDLModuleMgr(Context* context) : d(new Data(context))
{
    qRegisterMetaType<MDLModule::SPtr>("Ptv::IRay::MDLModule::SPtr");
    d->setParent(this);
    connect(d, &Data::signalMDLModuleAdded, this, &MDLModuleMgr::signalMDLModuleAdded);
}

MDLModuleMgr::~MDLModuleMgr()
{
    // The modules go before the private part that lists them.
    clearModules();
}

MDLModule::SPtr MDLModuleMgr::getModule(const std::string& databaseName)
{
    return d->getModule(databaseName, true);
}

MDLModule::SPtr MDLModuleMgr::getBuiltinsModule()
{
    return d->getModule(getBuiltinsModuleDatabaseName(), true);
}

std::vector<MDLModule::SPtr> MDLModuleMgr::getModules() const
{
    return d->getModules();
}

MDLModule::SPtr MDLModuleMgr::takeModule(const std::string& databaseName)
{
    // The look-up (a load, when the table lacks the module) and the taking
    // out in one hold of the table; the imports that load brings are
    // announced after it, as every load's are.
    std::vector<MDLModule::SPtr> announced;
    MDLModule::SPtr module;
    {
        const std::lock_guard<std::recursive_mutex> lock(d->mutex);
        module = d->loadModule(databaseName, false, announced);
        if (module)
            d->removeModule(module);
    }
    d->announceLoaded(announced);
    return module;
}

MDLModule::SPtr MDLModuleMgr::importModule(const std::string& path)
{
    return d->importModule(toModuleLocation(path, d->searchPaths));
}

MDLModule::SPtr MDLModuleMgr::importModuleFile(const std::string& path)
{
    std::string imported = path;
    if (getFileExtension(path) == "mdr")
        imported.replace(imported.size() - 3, 3, "mdl");
    return importModule(imported);
}

void MDLModuleMgr::importStandardModules()
{
    const Core::LifeGuard alive(this);
    Core::FirstFailure failure;
    for (const char* name : {"base", "std", "limits", "anno", "state", "math", "tex", "df"}) {
        if (!alive)
            break;
        failure.run([&] { d->importModule(toModuleLocation(std::string("${shader}/") + name + ".mdl", {})); });
    }
    failure.rethrow();
}

bool MDLModuleMgr::addSearchPath(const std::string& path)
{
    if (d->hasSearchPath(path))
        return true;
    if (!d->registerPath(path))
        return false;
    d->searchPaths.push_back(path);
    d->scanSearchPaths({path});
    return true;
}

bool MDLModuleMgr::addSearchPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> registered;
    for (const std::string& path : paths) {
        if (d->hasSearchPath(path) || !d->registerPath(path))
            continue;
        d->searchPaths.push_back(path);
        registered.push_back(path);
    }
    d->scanSearchPaths(registered);
    return true;
}

bool MDLModuleMgr::removeSearchPath(const std::string& path)
{
    const auto paths = d->context ? d->context->getPathMgr().lock() : nullptr;
    if (!paths || !paths->removePath(PathMgr::MDL, path))
        return false;
    d->searchPaths.erase(std::remove(d->searchPaths.begin(), d->searchPaths.end(), path), d->searchPaths.end());
    return true;
}

void MDLModuleMgr::clearModules()
{
    // Moved out first: the modules' destructors run on an empty table, and
    // without its lock.
    std::unordered_map<std::string, std::shared_ptr<Data::MDLModuleInfo>> modules;
    {
        const std::lock_guard<std::recursive_mutex> lock(d->mutex);
        modules = std::move(d->modules);
        d->modules.clear();
        d->order.clear();
    }
    modules.clear();
}

const std::vector<std::string>& MDLModuleMgr::getSearchPaths() const
{
    return d->searchPaths;
}

Context* MDLModuleMgr::getContext() const
{
    return d->context.data();
}

MDLModule::SPtr getModuleOfName(Context* context, const std::string& name)
{
    const std::string moduleName = getModuleDatabaseName(name).str();
    if (!context || moduleName.empty())
        return nullptr;
    const auto modules = context->getMDLModuleMgr().lock();
    return modules ? modules->getModule(moduleName) : nullptr;
}

} // namespace Ptv::IRay
