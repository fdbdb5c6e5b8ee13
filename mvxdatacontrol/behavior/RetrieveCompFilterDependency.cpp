#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"

#include "data/DataMessage.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/filters/ResourceParameters.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::CompFilter;

bool RetrieveCompFilterDependency::appliesTo(Ptv::Data::BaseObject* object)
{
    return dynamic_cast<CompFilter*>(object) != nullptr;
}

RetrieveCompFilterDependency::RetrieveCompFilterDependency() = default;

RetrieveCompFilterDependency::~RetrieveCompFilterDependency() = default;

void RetrieveCompFilterDependency::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* filter = dynamic_cast<CompFilter*>(object);
    if (!filter)
        return;
    filter->filter.addListener(m_filterListener);
    refresh(*filter);
}

std::string RetrieveCompFilterDependency::watchedParameterOf(const std::string& filterIdentifier)
{
    DataDescAccessor* library = DataDescAccessor::instance();
    Ptv::MVXData::Desc::Filters* filters = library ? library->getFilters() : nullptr;
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description =
        filters ? filters->getFilter(filterIdentifier) : nullptr;
    // A filter the library does not know has no resource parameter to watch.
    if (!description)
        return std::string();
    const char* parameter = Ptv::MVXData::Desc::resourcePathParameter(int(description->kind));
    return parameter ? std::string(parameter) : std::string();
}

void RetrieveCompFilterDependency::refresh(CompFilter& filter)
{
    const std::string watched = watchedParameterOf(filter.filter.value());
    clearWatchedParameters();
    // Most filters have no resource parameter: nothing of their parameter
    // list can be recorded, so it is not watched at all (no listener on
    // the list, no slots) until the filter's identifier names one.
    if (watched.empty())
        return;
    addWatchedParameter(watched);
    listenParameters(filter.parameters);
}

void RetrieveCompFilterDependency::onFilterChanged(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::BaseObject* attribute = message.object.get();
    if (auto* filter = attribute ? dynamic_cast<CompFilter*>(attribute->parent()) : nullptr)
        refresh(*filter);
}

} // namespace Ptv::MVXDataControl::Behavior
