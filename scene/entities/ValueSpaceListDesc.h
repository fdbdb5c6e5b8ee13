#pragma once

#include "module/EnumDesc.h"

#include <memory>
#include <string>

namespace Ptv::SceneGraph {

/// The finite set of values (value spaces) a parameter may take, with a
/// label for the set; shared and not changed once made.
struct ValueSpaceListDesc
{
    std::string label;
    std::shared_ptr<Module::EnumDesc> enumDesc;
};

} // namespace Ptv::SceneGraph
