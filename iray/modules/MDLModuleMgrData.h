#pragma once

// The private part of `MDLModuleMgr`.

#include "iray/modules/MDLModuleLocation.h"
#include "iray/modules/MDLModuleMgr.h"

#include <QObject>
#include <QPointer>

#include <unordered_map>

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
    /// database with the imports it brings; null when it is not there.
    MDLModule::SPtr getModule(const std::string& databaseName, bool announce);
    MDLModule::SPtr importModule(const MDLModuleLocation& location);
    void scanSearchPath(const std::string& folder);
    bool hasSearchPath(const std::string& path) const;
    std::vector<MDLModule::SPtr> getModules() const;
    /// Removes the entry that holds the module; false when none does.
    bool removeModule(const MDLModule::SPtr& module);
    bool registerPath(const std::string& path) const;

    QPointer<Context> context;
    /// The modules by database name, and the names in registration order.
    std::unordered_map<std::string, std::shared_ptr<MDLModuleInfo>> modules;
    std::vector<std::string> order;
    std::vector<std::string> searchPaths;

Q_SIGNALS:
    void signalMDLModuleAdded(Ptv::IRay::MDLModule::SPtr module);
};

} // namespace Ptv::IRay
