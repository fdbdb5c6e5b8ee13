#include "mvxdatacontrol/params/ParameterValueDefaults.h"

#include "data/Vec.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Vec;

boost::any getDefaultValueForType(unsigned int type)
{
    if (type & (0x4000 | 0x8000))
        return std::string();
    if (type & 0x1)
        return Vec<float, 4>(0.f, 0.f, 0.f, 0.f);
    if (type & 0x2)
        return Vec<float, 1>(0.f);
    if (type & 0x100)
        return Vec<float, 1>(1.f);
    if (type & 0x200)
        return Vec<float, 2>(1.f, 1.f);
    if (type & 0x400)
        return Vec<float, 3>(1.f, 1.f, 1.f);
    if (type & 0x800)
        return Vec<float, 4>(1.f, 1.f, 1.f, 1.f);
    if (type & 0x10)
        return Vec<int, 1>(1);
    if (type & 0x20)
        return Vec<int, 2>(1, 1);
    if (type & 0x40)
        return Vec<int, 3>(1, 1, 1);
    if (type & 0x80)
        return Vec<int, 4>(1, 1, 1, 1);
    if (type & 0x4)
        return false;
    return {};
}

boost::any getParameterValueOrDefault(const Ptv::MVXData::Content::ParamInput& input)
{
    if (input.defaultValue.child())
        return DataController::getValueAsAny(input);
    return getDefaultValueForType(input.type.value());
}

} // namespace Ptv::MVXDataControl
