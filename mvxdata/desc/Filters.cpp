#include "mvxdata/desc/Filters.h"

#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"

namespace Ptv::MVXData::Desc {

Filters::Filters()
{
    registerAll(m_complete, m_listed);
}

void Filters::registerFilter(FilterTable& complete, FilterTable& listed,
                             std::shared_ptr<Filter> filter)
{
    if (!filter)
        return;
    complete.insert(filter);
    if ((static_cast<unsigned>(filter->flags) & UNLISTED) == 0)
        listed.insert(filter);
}

std::shared_ptr<Filter> Filters::getFilter(const std::string& identifier) const
{
    return m_complete.find(identifier);
}

std::shared_ptr<Filter> Filters::getFilter(int kind) const
{
    return m_complete.find(kind);
}

const FilterTable& Filters::getTable() const
{
    return m_includeUnlisted ? m_complete : m_listed;
}

void Filters::setIncludeUnlisted(bool includeUnlisted)
{
    m_includeUnlisted = includeUnlisted;
}

} // namespace Ptv::MVXData::Desc
