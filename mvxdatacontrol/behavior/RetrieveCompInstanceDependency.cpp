/*
 * Picks out graph-instance nodes and hands their path attribute to the base class, which records
 * it and follows its changes.
 */
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"

#include "mvxdata/content/CompInstance.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

bool RetrieveCompInstanceDependency::appliesTo(Ptv::Data::BaseObject* object)
{
    return ClassTest<Ptv::MVXData::Content::CompInstance>::test(object);
}

void RetrieveCompInstanceDependency::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    // An object of another class leaves the behaviour watching nothing.
    if (auto* instance = dynamic_cast<Ptv::MVXData::Content::CompInstance*>(object))
        watch(instance->path);
}

} // namespace Ptv::MVXDataControl::Behavior
