/*
 * Builds a module from a name and path, both taken as given without checks.
 */
#include "module/Module.h"

namespace Ptv::Module {

Module::Module(std::string name, std::string path)
    : m_name(std::move(name))
    , m_path(std::move(path))
{
}

Module::~Module() = default;

PluginDescMgr* Module::getPluginDescMgr() const
{
    return nullptr;
}

} // namespace Ptv::Module
