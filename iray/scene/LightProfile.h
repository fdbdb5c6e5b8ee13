#pragma once

#include "iray/scene/FileResource.h"

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// A "Lightprofile" element of the renderer database, loaded from a file
/// (see `FileResource`).
class LightProfile : public FileResource
{
public:
    using SPtr = std::shared_ptr<LightProfile>;

    LightProfile(Context* context, const std::string& name);
};

} // namespace Ptv::IRay
