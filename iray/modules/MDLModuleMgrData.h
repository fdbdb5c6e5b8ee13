#pragma once

// The private part of `MDLModuleMgr`.

#include "iray/modules/MDLModuleLocation.h"
#include "iray/modules/MDLModuleMgr.h"

#include <QObject>
#include <QPointer>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

class MDLModuleMgr::Data : public QObject
{
    Q_OBJECT

public:
    struct MDLModuleInfo
    {
        MDLModule::SPtr module;
    };

    explicit Data(Context* context);

    /// The registered module of the name ("mdl" for the built-ins), or null.
    MDLModule::SPtr findModule(const std::string& databaseName) const;
    /// The registered module of the name, else the module loaded from the
    /// database with the imports it brings; null when it is not there. The
    /// modules loaded are announced after the loads, outside the lock.
    MDLModule::SPtr getModule(const std::string& databaseName, bool announce);
    /// The loads of `getModule` under the table's lock; the modules to
    /// announce are appended in their order.
    MDLModule::SPtr loadModule(const std::string& databaseName, bool announce,
                               std::vector<MDLModule::SPtr>& announced);
    /// Announces the loaded modules in their order, outside the table's
    /// lock, until a slot ends the manager; a slot's exception reaches the
    /// caller once the others are announced.
    void announceLoaded(const std::vector<MDLModule::SPtr>& loaded);
    MDLModule::SPtr importModule(const MDLModuleLocation& location);
    /// Imports the module files below each folder, in turn, while the
    /// manager lives; a slot's exception leaves once every file is imported.
    void scanSearchPaths(const std::vector<std::string>& folders);
    bool hasSearchPath(const std::string& path) const;
    std::vector<MDLModule::SPtr> getModules() const;
    /// Removes the entry that holds the module; false when none does.
    bool removeModule(const MDLModule::SPtr& module);
    bool registerPath(const std::string& path) const;

    QPointer<Context> context;
    /// Guards the table: reads of types and definitions on any thread look
    /// modules up, and the first of a module the database holds loads it.
    mutable std::recursive_mutex mutex;
    /// The modules by database name, and the names in registration order.
    std::unordered_map<std::string, std::shared_ptr<MDLModuleInfo>> modules;
    std::vector<std::string> order;
    std::vector<std::string> searchPaths;

Q_SIGNALS:
    void signalMDLModuleAdded(Ptv::IRay::MDLModule::SPtr module);
};

} // namespace Ptv::IRay
