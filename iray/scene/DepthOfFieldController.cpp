/*
 * Reads and writes three lens attributes of one camera element through a shared private setter.
 * Nothing is cached between calls, so a change made elsewhere to the element is seen by the next
 * read. The attached camera lives in a heap object that the controller owns from construction to
 * its end.
 */
#include "iray/scene/DepthOfFieldController.h"

#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"

namespace Ptv::IRay {

class DepthOfFieldController::Data
{
public:
    Data(Context* context, const std::string& name) : camera(context, name, "Camera") {}

    SceneElement<rsdk::ICamera> camera; // attached by name, never stored
};

DepthOfFieldController::DepthOfFieldController(Context* context, const std::string& cameraName)
    : m_data(new Data(context, cameraName))
{
}

DepthOfFieldController::~DepthOfFieldController()
{
    delete m_data;
}

bool DepthOfFieldController::getLensFocus(float& value) const
{
    return m_data->camera.readAttribute("mip_lens_focus", value);
}

bool DepthOfFieldController::getLensRadius(float& value) const
{
    return m_data->camera.readAttribute("mip_lens_radius", value);
}

bool DepthOfFieldController::getLensThickness(float& value) const
{
    return m_data->camera.readAttribute("mip_lens_thickness", value);
}

bool DepthOfFieldController::set(const char* attribute, float value)
{
    // A failed read skips the comparison and goes on to the write. An equal value counts as
    // success without touching the element; a NaN never compares equal, so it is written each
    // time.
    float current = 0.0f;
    if (m_data->camera.readAttribute(attribute, current) && current == value)
        return true;
    return m_data->camera.writeAttribute(attribute, value, "Float32");
}

bool DepthOfFieldController::setLensFocus(float value)
{
    return set("mip_lens_focus", value);
}

bool DepthOfFieldController::setLensRadius(float value)
{
    return set("mip_lens_radius", value);
}

bool DepthOfFieldController::setLensThickness(float value)
{
    return set("mip_lens_thickness", value);
}

} // namespace Ptv::IRay
