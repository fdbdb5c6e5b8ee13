#pragma once

#include <cstdint>
#include <string>

namespace Ptv::IRay {

class Context;

/// The colour behind a camera's scene: stored here and written as the
/// camera's backplate colour, converted by the colour mode (0 unchanged, 1
/// sRGB to linear, 2 linear to sRGB, 3 raised to the gamma exponent);
/// disabled, the colour is (-1, -1, -1, -1).
class BackplateController
{
public:
    BackplateController(Context* context, const std::string& cameraName);
    BackplateController(const BackplateController&) = delete;
    BackplateController& operator=(const BackplateController&) = delete;
    ~BackplateController();

    /// Writes the colour to the camera; false when it cannot be edited.
    bool apply();
    bool setColor(float r, float g, float b, float a);
    bool getColor(float& r, float& g, float& b, float& a) const;
    bool setColorMode(std::int32_t mode);
    std::int32_t getColorMode() const;
    bool setGamma(float gamma);
    float getGamma() const;
    bool setEnabled(bool enabled);
    bool isEnabled(bool& enabled) const;

    /// One colour component as the mode converts it.
    static float convert(float component, std::int32_t mode, float gamma);

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
