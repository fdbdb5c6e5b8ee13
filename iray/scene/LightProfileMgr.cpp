/*
 * Ties the shared file resource handling to light profiles: the factory given to the base class
 * fixes the type that getLightProfile casts back to.
 */
#include "iray/scene/LightProfileMgr.h"

#include "iray/scene/LightProfile.h"

namespace Ptv::IRay {

LightProfileMgr::LightProfileMgr(Context* context)
    : FileResourceMgr(context, "light_profile", [](Context* owner, const std::string& name) {
          return std::make_shared<LightProfile>(owner, name);
      })
{
}

std::shared_ptr<LightProfile> LightProfileMgr::getLightProfile(const std::string& path)
{
    // The factory makes LightProfile objects only.
    return std::static_pointer_cast<LightProfile>(getResource(path));
}

} // namespace Ptv::IRay
