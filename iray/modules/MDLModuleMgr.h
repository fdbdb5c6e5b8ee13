#pragma once

#include "iray/modules/MDLModule.h"

#include <QObject>

#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's registry of the MDL modules loaded in the renderer
/// database: imports modules through the renderer's MDL import, creates one
/// `MDLModule` per module the database holds, answers lookups by database
/// name and announces each newly registered module (imports before their
/// importer). It also keeps the MDL search paths it registered with the
/// context's path manager and imports the module files found below them.
/// Created at the context's initialisation. Look-ups (and the loads they
/// make of modules the database holds and the table does not) may run on
/// several threads at once: the table is kept under a lock, and the new
/// modules are announced once loaded, outside it.
///
/// A slot of `signalMDLModuleAdded` that throws silences none of the later
/// announcements and stops none of the later imports of a call (a chain of
/// imports, the standard modules, the files of the search paths): every
/// module the call registers is announced, and the first exception then
/// reaches the caller, which gets no module back. The modules stay
/// registered. A slot that ends the manager ends the call's announcements
/// and imports; the modules not announced yet then stay unannounced.
class MDLModuleMgr : public QObject
{
    Q_OBJECT

public:
    explicit MDLModuleMgr(Context* context);
    ~MDLModuleMgr() override;

    /// The registered module, else a new one registered and loaded with its
    /// imports and announced; empty (nothing registered) when the database
    /// lacks it. "mdl" stands for the built-ins module once registered.
    MDLModule::SPtr getModule(const std::string& databaseName);
    MDLModule::SPtr getBuiltinsModule();
    /// Every registered module, in registration order.
    std::vector<MDLModule::SPtr> getModules() const;
    /// As `getModule` without announcement; the entry then leaves the table
    /// and the caller holds the only reference the manager handed out.
    MDLModule::SPtr takeModule(const std::string& databaseName);
    /// Imports the module of a file path (or a path beginning "${shader}")
    /// named after its place below the search paths.
    MDLModule::SPtr importModule(const std::string& path);
    /// As `importModule`, a ".mdr" file imported as the ".mdl" of its name.
    MDLModule::SPtr importModuleFile(const std::string& path);
    /// base, std, limits, anno, state, math, tex and df, in this order.
    void importStandardModules();
    /// Registers, records and scans one search path; true when it is
    /// recorded already.
    bool addSearchPath(const std::string& path);
    /// Registers each new path of the list (once), then scans them; always
    /// true.
    bool addSearchPaths(const std::vector<std::string>& paths);
    bool removeSearchPath(const std::string& path);
    /// Empties the module table; the search paths stay.
    void clearModules();

    const std::vector<std::string>& getSearchPaths() const;
    Context* getContext() const;

    class Data;

Q_SIGNALS:
    /// A module was registered (and loaded).
    void signalMDLModuleAdded(Ptv::IRay::MDLModule::SPtr module);

private:
    Data* d;
};

/// The module a qualified name (of a type or a definition) belongs to: the
/// context's `MDLModuleMgr::getModule` of the name's module part in database
/// form. Empty for no context or module manager and for a name without a
/// module part.
MDLModule::SPtr getModuleOfName(Context* context, const std::string& name);

} // namespace Ptv::IRay
