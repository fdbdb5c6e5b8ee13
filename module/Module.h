#pragma once

#include <string>

#include "module/TypeList.h"

namespace Ptv::Module {

class PluginDescMgr;

/// A group of plug-in descriptions and named types, loaded from one file:
/// its name (a qualified name), the absolute path of its file, the
/// registry of its plug-in descriptions and the types it provides.
class Module
{
public:
    Module(std::string name, std::string path);
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& getName() const { return m_name; }
    const std::string& getPath() const { return m_path; }
    /// The registry of the module's plug-in descriptions; null when it has
    /// none (the base class has none).
    virtual PluginDescMgr* getPluginDescMgr() const;
    TypeList& getTypes() { return m_types; }
    const TypeList& getTypes() const { return m_types; }

private:
    std::string m_name;
    std::string m_path;
    TypeList m_types;
};

} // namespace Ptv::Module
