/*
 * Ties a compositing filter to the one parameter that holds its resource path, if its kind has
 * one. The filter's identifier leads through the description library to that parameter's name;
 * attaching watches the name and listens to the filter's parameters, and detaching clears the
 * watched names.
 */
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"

#include "mvxdata/content/CompFilter.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/filters/ResourceParameters.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::CompFilter;

bool RetrieveCompFilterDependency::appliesTo(Ptv::Data::BaseObject* object)
{
    const auto* filter = ClassTest<CompFilter>::cast(object);
    return filter && !watchedParameterOf(filter->filter.value()).empty();
}

// Compares addresses, so only the attribute holding the filter's identifier yields the filter; its
// other attributes give null. That identifier decides which parameter is watched.
Ptv::Data::BaseObject* RetrieveCompFilterDependency::concernedBy(Ptv::Data::BaseObject* attribute)
{
    Ptv::Data::BaseObject* parent = attribute->parent();
    if (!parent || parent->kind() != Ptv::Data::BaseObject::Kind::Struct)
        return nullptr;
    auto* filter = ClassTest<CompFilter>::cast(parent);
    return filter && attribute == &filter->filter ? filter : nullptr;
}

RetrieveCompFilterDependency::RetrieveCompFilterDependency() = default;

RetrieveCompFilterDependency::~RetrieveCompFilterDependency() = default;

void RetrieveCompFilterDependency::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* filter = dynamic_cast<CompFilter*>(object);
    if (!filter)
        return;
    // Read once: a later change of identifier does not alter the watched name by itself.
    const std::string watched = watchedParameterOf(filter->filter.value());
    if (watched.empty())
        return;
    addWatchedParameter(watched);
    listenParameters(filter->parameters);
}

void RetrieveCompFilterDependency::detach()
{
    clearWatchedParameters();
}

// Empty means nothing to watch: no library, no filter list, an unknown identifier, or a kind
// without a resource path parameter. appliesTo() and attach() both rely on this.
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
    // A null name must not reach the std::string constructor.
    return parameter ? std::string(parameter) : std::string();
}

} // namespace Ptv::MVXDataControl::Behavior
