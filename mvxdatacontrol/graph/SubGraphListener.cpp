/*
 * Gives access to the listener attached to a data object: `getOrAttach` passes a factory for the
 * case where none exists yet, while `find` only looks.
 */
#include "mvxdatacontrol/graph/SubGraphListener.h"

#include "data/AttachedListener.h"

namespace Ptv::MVXDataControl {

SubGraphListener::SubGraphListener() = default;

SubGraphListener::~SubGraphListener() = default;

SubGraphListener* SubGraphListener::getOrAttach(Ptv::Data::BaseObject* object)
{
    return Ptv::Data::findOrAttachListener<SubGraphListener>(object, [] { return new SubGraphListener(); });
}

SubGraphListener* SubGraphListener::find(const Ptv::Data::BaseObject* object)
{
    return Ptv::Data::findAttachedListener<SubGraphListener>(object);
}

} // namespace Ptv::MVXDataControl
