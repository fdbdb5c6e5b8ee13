#pragma once

#include "iray/scene/SceneAttributes.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

class Context;

/// The tone mapping attributes of a camera element, with a cache of the
/// values last written: a setter whose value equals the cached one writes
/// nothing.
class ToneMapperController
{
public:
    ToneMapperController(Context* context, const std::string& cameraName);
    ToneMapperController(const ToneMapperController&) = delete;
    ToneMapperController& operator=(const ToneMapperController&) = delete;
    ~ToneMapperController();

    /// Restores the defaults and writes every attribute; the result of the
    /// last write.
    bool reset();

    /// 1 "mia_exposure_photographic", 2 "tm_custom_tonemapper", any other
    /// code the empty text.
    bool setToneMapper(std::int32_t kind);
    bool setInternalToneMapper(bool enabled);
    bool setCm2Factor(float value);
    bool setWhitepoint(float r, float g, float b, float a);
    bool setFilmIso(float value);
    bool setCameraShutter(float value);
    bool setFNumber(float value);
    bool setVignetting(float value);
    bool setCrushBlacks(float value);
    bool setBurnHighlights(float value);
    bool setBurnHighlightsPerComponent(bool value);
    bool setSaturation(float value);
    bool setGamma(float value);

    std::int32_t getToneMapper() const;

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
