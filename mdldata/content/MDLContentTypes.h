#pragma once

#include <string>

#include "data/Attribute.h"
#include "data/ContainerList.h"
#include "data/ContainerStruct.h"
#include "data/ContainerUnion.h"
#include "data/MetaBinder.h"
#include "data/Vec.h"

/// Framework names used throughout the MDL graph content classes.
namespace Zel::MDLData::Content {

using Ptv::Data::Attribute;
using Ptv::Data::BaseObject;
using Ptv::Data::ContainerList;
using Ptv::Data::ContainerStruct;
using Ptv::Data::ContainerUnion;
using Ptv::Data::MetaBinder;
using Ptv::Data::Vec;

} // namespace Zel::MDLData::Content
