#include "iray/runtime/ClusterMgr.h"

namespace Ptv::IRay {

ClusterMgr::ClusterMgr(Context* context) : m_context(context)
{
}

ClusterMgr::~ClusterMgr() = default;

bool ClusterMgr::isConnected() const
{
    return false;
}

std::int32_t ClusterMgr::getNodeCount(std::uint32_t& count) const
{
    count = 0;
    return -1;
}

} // namespace Ptv::IRay
