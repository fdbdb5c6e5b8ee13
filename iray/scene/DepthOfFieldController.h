#pragma once

#include <string>

namespace Ptv::IRay {

class Context;

/// The lens attributes of a camera element ("mip_lens_focus",
/// "mip_lens_radius", "mip_lens_thickness"), read from the element each
/// time; a setter writes only a changed value.
class DepthOfFieldController
{
public:
    DepthOfFieldController(Context* context, const std::string& cameraName);
    DepthOfFieldController(const DepthOfFieldController&) = delete;
    DepthOfFieldController& operator=(const DepthOfFieldController&) = delete;
    ~DepthOfFieldController();

    bool getLensFocus(float& value) const;
    bool getLensRadius(float& value) const;
    bool getLensThickness(float& value) const;
    bool setLensFocus(float value);
    bool setLensRadius(float value);
    bool setLensThickness(float value);

private:
    bool set(const char* attribute, float value);

    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
