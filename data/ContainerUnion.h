#pragma once

#include "data/ContainerList.h"
#include "data/ContainerUnionBase.h"

namespace Ptv::Data {

/// Union of the types Ts: `createChild` makes the first of Ts whose class
/// element name equals the given name.
template <typename... Ts>
class ContainerUnion : public ContainerUnionBase
{
public:
    BaseObject* createChild(QStringView elementName) const override
    {
        BaseObject* created = nullptr;
        ((created = Private::createByName<Ts>(elementName)) || ...);
        return created;
    }
};

} // namespace Ptv::Data
