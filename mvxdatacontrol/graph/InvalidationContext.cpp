#include "mvxdatacontrol/graph/InvalidationContext.h"

#include "data/ModificationContext.h"

namespace Ptv::MVXDataControl {

std::uint64_t InvalidationContext::nextId()
{
    const auto [id, running] = Ptv::Data::ModificationContext::currentModificationId();
    return running ? id : Ptv::Data::ModificationContext::drawModificationNumber();
}

InvalidationContext::InvalidationContext()
    : m_id(nextId())
{
}

InvalidationContext::InvalidationContext(const ObjectBox& origin)
    : m_id(nextId())
    , m_origin(origin)
{
}

InvalidationContext::InvalidationContext(const InvalidationContext& other, const ObjectBox& origin)
    : m_id(other.m_id)
    , m_origin(origin)
    , m_inContextEdition(other.m_inContextEdition)
    , m_profiled(false)
{
}

InvalidationContext::~InvalidationContext() = default;

} // namespace Ptv::MVXDataControl
