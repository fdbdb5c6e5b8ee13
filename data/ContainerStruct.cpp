#include "data/ContainerStruct.h"

namespace Ptv::Data {

bool ContainerStruct::isDefined() const
{
    bool defined = false;
    forEachChild([&defined](BaseObject* member) {
        defined = member->isDefined();
        return defined;
    });
    return defined;
}

void ContainerStruct::adoptMembers()
{
    forEachChild([this](BaseObject* member) {
        setParentLink(member, this);
        return false;
    });
}

} // namespace Ptv::Data
