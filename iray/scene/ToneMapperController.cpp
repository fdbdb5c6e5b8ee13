/*
 * Holds the tone mapping values of one camera element in a cache and passes changes on to the
 * camera's attributes. The setters go through Data::set(), which compares with the cache, writes
 * the attribute and then updates the cache, while reset() fills the cache with the defaults and
 * writes them without comparing. The cache starts from the defaults and is not read from the
 * camera, so getToneMapper() answers from the cache alone. Construction writes nothing: reset() is
 * the call that brings the camera to the defaults.
 */
#include "iray/scene/ToneMapperController.h"

#include "iray/scene/SceneElement.h"
#include "iray/scene/SceneElementBase.h"
#include "platform/rsdk/SceneElements.h"

namespace Ptv::IRay {

namespace {

// Code 0, the default kind, gets the empty text like any code other than 1 and 2, so reset()
// writes an empty "tm_tonemapper".
std::string toneMapperText(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return "mia_exposure_photographic";
    case 2:
        return "tm_custom_tonemapper";
    default:
        return {};
    }
}

/// The cached values, with their defaults.
struct ToneMapping
{
    std::int32_t kind = 0;
    bool internal = true;
    float cm2Factor = 1.0f;
    AttributeColor whitepoint{1.04287f, 0.983863f, 1.03358f, 1.0f};
    float filmIso = 100.0f;
    float cameraShutter = 0.125f;
    float fNumber = 8.0f;
    float vignetting = 0.0f;
    float crushBlacks = 0.2f;
    float burnHighlights = 0.25f;
    bool burnHighlightsPerComponent = true;
    float saturation = 1.0f;
    float gamma = 1.0f;
};

} // namespace

class ToneMapperController::Data
{
public:
    Data(Context* context, const std::string& name) : camera(context, name, "Camera") {}

    /// Writes the attribute unless the cache holds the value already; the
    /// cache follows successful writes only.
    template<class V, class W>
    bool set(V& cached, const V& value, const char* attribute, const W& written, const char* typeName)
    {
        // Compares with a plain ==, without a tolerance: a film ISO of 100.0f against a cached
        // 100.0f answers true with no write, while a NaN equals nothing and is written each time.
        if (cached == value)
            return true;
        // The written value may have another type than the cached one: setToneMapper() compares
        // and caches the integer code but writes its text.
        if (!camera.writeAttribute(attribute, written, typeName))
            return false;
        cached = value;
        return true;
    }

    SceneElement<rsdk::ICamera> camera; // attached by name, never stored
    ToneMapping values;
};

ToneMapperController::ToneMapperController(Context* context, const std::string& cameraName)
    : m_data(new Data(context, cameraName))
{
}

ToneMapperController::~ToneMapperController()
{
    delete m_data;
}

bool ToneMapperController::reset()
{
    // The cache has to be reset before the writes, because the lambdas below read the defaults
    // through v, which refers to it.
    m_data->values = ToneMapping();
    const ToneMapping& v = m_data->values;
    SceneElement<rsdk::ICamera>& c = m_data->camera;
    // Every write opens a counted transaction, whose slots may end the
    // controller: the writes stop then.
    return SceneElementBase::writeInTurn(c.life(), {
        [&] { return c.writeAttribute("tm_tonemapper", toneMapperText(v.kind), "String"); },
        [&] { return c.writeAttribute("iray_internal_tonemapper", v.internal, "Boolean"); },
        [&] { return c.writeAttribute("mip_cm2_factor", v.cm2Factor, "Float32"); },
        [&] { return c.writeAttribute("mip_whitepoint", v.whitepoint, "Color"); },
        [&] { return c.writeAttribute("mip_film_iso", v.filmIso, "Float32"); },
        [&] { return c.writeAttribute("mip_camera_shutter", v.cameraShutter, "Float32"); },
        [&] { return c.writeAttribute("mip_f_number", v.fNumber, "Float32"); },
        [&] { return c.writeAttribute("mip_vignetting", v.vignetting, "Float32"); },
        [&] { return c.writeAttribute("mip_crush_blacks", v.crushBlacks, "Float32"); },
        [&] { return c.writeAttribute("mip_burn_highlights", v.burnHighlights, "Float32"); },
        [&] { return c.writeAttribute("mip_burn_highlights_per_component", v.burnHighlightsPerComponent, "Boolean"); },
        [&] { return c.writeAttribute("mip_saturation", v.saturation, "Float32"); },
        [&] { return c.writeAttribute("mip_gamma", v.gamma, "Float32"); },
    });
}

// The codes are compared, not their texts: going from 3 to 4 writes the empty text again, and
// getToneMapper() then answers 4.
bool ToneMapperController::setToneMapper(std::int32_t kind)
{
    return m_data->set(m_data->values.kind, kind, "tm_tonemapper", toneMapperText(kind), "String");
}

std::int32_t ToneMapperController::getToneMapper() const
{
    return m_data->values.kind;
}

bool ToneMapperController::setInternalToneMapper(bool enabled)
{
    return m_data->set(m_data->values.internal, enabled, "iray_internal_tonemapper", enabled, "Boolean");
}

bool ToneMapperController::setWhitepoint(float r, float g, float b, float a)
{
    // One colour serves both the comparison and the write, so the four components travel together
    // and a new alpha alone still sends the whole colour.
    const AttributeColor colour{r, g, b, a};
    return m_data->set(m_data->values.whitepoint, colour, "mip_whitepoint", colour, "Color");
}

bool ToneMapperController::setBurnHighlightsPerComponent(bool value)
{
    return m_data->set(m_data->values.burnHighlightsPerComponent, value, "mip_burn_highlights_per_component", value,
                       "Boolean");
}

// Defines a setter that ties one float field of the cache to one attribute; the same value is
// cached and written, as "Float32".
#define KESTRUNE_TONE_MAPPER_FLOAT(Setter, Field, Name)                                                              \
    bool ToneMapperController::Setter(float value) { return m_data->set(m_data->values.Field, value, Name, value, "Float32"); }

// Field and attribute name must pair up as they do in reset(), or the cache would answer for a
// different attribute than the one written.
KESTRUNE_TONE_MAPPER_FLOAT(setCm2Factor, cm2Factor, "mip_cm2_factor")
KESTRUNE_TONE_MAPPER_FLOAT(setFilmIso, filmIso, "mip_film_iso")
KESTRUNE_TONE_MAPPER_FLOAT(setCameraShutter, cameraShutter, "mip_camera_shutter")
KESTRUNE_TONE_MAPPER_FLOAT(setFNumber, fNumber, "mip_f_number")
KESTRUNE_TONE_MAPPER_FLOAT(setVignetting, vignetting, "mip_vignetting")
KESTRUNE_TONE_MAPPER_FLOAT(setCrushBlacks, crushBlacks, "mip_crush_blacks")
KESTRUNE_TONE_MAPPER_FLOAT(setBurnHighlights, burnHighlights, "mip_burn_highlights")
KESTRUNE_TONE_MAPPER_FLOAT(setSaturation, saturation, "mip_saturation")
KESTRUNE_TONE_MAPPER_FLOAT(setGamma, gamma, "mip_gamma")

#undef KESTRUNE_TONE_MAPPER_FLOAT

} // namespace Ptv::IRay
