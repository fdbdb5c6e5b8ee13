/*
 * Keeps a backplate colour with its mode, gamma and enabled flag, and writes the converted result
 * to a camera found by name. Setters change the stored state first and then call apply, which
 * works out the whole colour anew; getters answer from the stored state and do not read the
 * camera.
 */
#include "iray/scene/BackplateController.h"

#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"

#include <cmath>

namespace Ptv::IRay {

class BackplateController::Data
{
public:
    Data(Context* context, const std::string& name) : camera(context, name, "Camera") {}

    SceneElement<rsdk::ICamera> camera; // attached by name, never stored
    float gamma = 1.0f;
    std::int32_t mode = 3;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
    bool enabled = false;
};

BackplateController::BackplateController(Context* context, const std::string& cameraName)
    : m_data(new Data(context, cameraName))
{
}

BackplateController::~BackplateController()
{
    delete m_data;
}

float BackplateController::convert(float c, std::int32_t mode, float gamma)
{
    // Mode 3 with gamma 2 turns 0.5 into 0.25, and the default gamma of 1 changes nothing. The
    // sRGB modes use a straight line near black: mode 1 maps 0.04 to about 0.0031.
    switch (mode) {
    case 1:
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    case 2:
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 0.41666666f) - 0.055f;
    case 3:
        return std::pow(c, gamma);
    default:
        return c;
    }
}

bool BackplateController::apply()
{
    const Data& d = *m_data;
    // These values stay in place while disabled: a colour, mode or gamma set meanwhile is stored
    // but reaches the camera only once enabled.
    float rgba[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    if (d.enabled) {
        rgba[0] = convert(d.red, d.mode, d.gamma);
        rgba[1] = convert(d.green, d.mode, d.gamma);
        rgba[2] = convert(d.blue, d.mode, d.gamma);
        // Alpha is written as given, without conversion.
        rgba[3] = d.alpha;
    }
    return m_data->camera.writeElement([&](rsdk::ICamera* camera) {
        camera->set_backplate_color(rgba);
        return true;
    });
}

bool BackplateController::setColor(float r, float g, float b, float a)
{
    Data& d = *m_data;
    if (d.red == r && d.green == g && d.blue == b && d.alpha == a)
        return true;
    d.red = r;
    d.green = g;
    d.blue = b;
    d.alpha = a;
    return apply();
}

bool BackplateController::getColor(float& r, float& g, float& b, float& a) const
{
    r = m_data->red;
    g = m_data->green;
    b = m_data->blue;
    a = m_data->alpha;
    return true;
}

bool BackplateController::setColorMode(std::int32_t mode)
{
    if (mode != m_data->mode) {
        m_data->mode = mode;
        apply();
    }
    return true;
}

std::int32_t BackplateController::getColorMode() const
{
    return m_data->mode;
}

bool BackplateController::setGamma(float gamma)
{
    if (!(gamma == m_data->gamma)) {
        m_data->gamma = gamma;
        apply();
    }
    return true;
}

float BackplateController::getGamma() const
{
    return m_data->gamma;
}

bool BackplateController::setEnabled(bool enabled)
{
    // Applied even when the flag is unchanged, unlike the mode and gamma setters, so a repeated
    // call sends the stored colour again.
    m_data->enabled = enabled;
    apply();
    return true;
}

bool BackplateController::isEnabled(bool& enabled) const
{
    enabled = m_data->enabled;
    return true;
}

} // namespace Ptv::IRay
