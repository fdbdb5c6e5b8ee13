#pragma once

#include <string>

#include "data/Attribute.h"
#include "data/ContainerList.h"
#include "data/ContainerStruct.h"
#include "data/ContainerUnion.h"
#include "data/MetaBinder.h"
#include "data/Vec.h"

/// Framework names used throughout the package content classes.
namespace Ptv::MVXData::Content {

using Ptv::Data::Attribute;
using Ptv::Data::AttributeWithDefault;
using Ptv::Data::BaseObject;
using Ptv::Data::ContainerList;
using Ptv::Data::ContainerStruct;
using Ptv::Data::ContainerUnion;
using Ptv::Data::MetaBinder;
using Ptv::Data::Vec;

/// A new default object of the first of Ts whose class element name equals
/// the given name (exact, case-sensitive), or null.
template <typename... Ts>
BaseObject* createFirstNamed(QStringView elementName)
{
    BaseObject* created = nullptr;
    ((created = Ptv::Data::Private::createByName<Ts>(elementName)) || ...);
    return created;
}

} // namespace Ptv::MVXData::Content
