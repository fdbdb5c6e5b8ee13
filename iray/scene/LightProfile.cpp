/*
 * Supplies the base class with an element of the light profile type and the loader that fills it
 * from a file, returning the SDK's result code.
 */
#include "iray/scene/LightProfile.h"

#include "iray/scene/ResourceFileElement.h"
#include "platform/rsdk/Resources.h"

namespace Ptv::IRay {

LightProfile::LightProfile(Context* context, const std::string& name)
    : FileResource(new ResourceFileElement<rsdk::ILightprofile>(
          context, name, "Lightprofile", [](rsdk::ILightprofile* element, const char* file) {
              return element->reset_file(file, 0, 0, 1, rsdk::LIGHTPROFILE_COUNTER_CLOCKWISE);
          }))
{
}

} // namespace Ptv::IRay
