#pragma once

#include "iray/scene/FileResourceMgr.h"

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class LightProfile;

/// The context's manager of light profiles (see `FileResourceMgr`).
class LightProfileMgr : public FileResourceMgr
{
public:
    explicit LightProfileMgr(Context* context);

    /// The object loaded from the path; empty (and no element left behind)
    /// when the file cannot be loaded.
    std::shared_ptr<LightProfile> getLightProfile(const std::string& path);
};

} // namespace Ptv::IRay
