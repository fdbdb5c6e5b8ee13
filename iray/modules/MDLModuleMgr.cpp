#include "iray/modules/MDLModuleMgr.h"

#include <algorithm>

namespace Ptv::IRay {

MDLModuleMgr::MDLModuleMgr(Context* context) : m_context(context)
{
}

MDLModuleMgr::~MDLModuleMgr() = default;

bool MDLModuleMgr::importStandardModules()
{
    return false;
}

void MDLModuleMgr::clearModules()
{
}

bool MDLModuleMgr::addSearchPaths(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (std::find(m_searchPaths.begin(), m_searchPaths.end(), path) == m_searchPaths.end())
            m_searchPaths.push_back(path);
    }
    return true;
}

} // namespace Ptv::IRay
