#pragma once

#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's table of loaded MDL modules and its MDL search paths;
/// created at initialisation. This build keeps the search paths it is
/// given; importing modules comes with the module layer.
class MDLModuleMgr
{
public:
    explicit MDLModuleMgr(Context* context);
    MDLModuleMgr(const MDLModuleMgr&) = delete;
    MDLModuleMgr& operator=(const MDLModuleMgr&) = delete;
    virtual ~MDLModuleMgr();

    /// Imports the standard modules; false while no import exists.
    bool importStandardModules();
    /// Empties the module table; the search paths stay.
    void clearModules();
    /// Adds the paths not known yet, in order.
    bool addSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    Context* getContext() const { return m_context; }

private:
    Context* m_context;
    std::vector<std::string> m_searchPaths;
};

} // namespace Ptv::IRay
