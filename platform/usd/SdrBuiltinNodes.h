#pragma once

#include "platform/usd/NdrNode.h"

#include <memory>
#include <vector>

namespace Ptv::Usd {

/// The shader nodes the registry starts with. Their input types are chosen
/// by what each input means: colours color3f, scalars float, normals
/// normal3f, texture coordinates float2, flags int or bool.
std::vector<std::unique_ptr<NdrNode>> makeSdrBuiltinNodes();

} // namespace Ptv::Usd
