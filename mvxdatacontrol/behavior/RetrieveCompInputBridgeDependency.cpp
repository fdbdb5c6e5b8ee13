/*
 * Hooks a graph input node to the parameter watching of the base class, which does the recording
 * and forgetting.
 */
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"

#include "mvxdata/content/CompInputBridge.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

bool RetrieveCompInputBridgeDependency::appliesTo(Ptv::Data::BaseObject* object)
{
    return ClassTest<Ptv::MVXData::Content::CompInputBridge>::test(object);
}

void RetrieveCompInputBridgeDependency::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* bridge = dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(object);
    if (!bridge)
        return;
    // The name goes in before listening starts: `listenParameters` makes the slots at once, from
    // the names known then.
    addWatchedParameter("bitmapresourcepath");
    listenParameters(bridge->parameters);
}

} // namespace Ptv::MVXDataControl::Behavior
