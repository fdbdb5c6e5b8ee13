#include "mvxdata/desc/UsageColorSpace.h"

namespace Ptv::MVXData::Desc {

namespace {
const char* const kUsageCodeNames[] = {
    "diffuse",
    "baseColor",
    "opacity",
    "emissive",
    "emissiveIntensity",
    "ambient",
    "ambientOcclusion",
    "mask",
    "normal",
    "bump",
    "height",
    "heightScale",
    "heightLevel",
    "displacement",
    "specular",
    "specularLevel",
    "specularEdgeColor",
    "specularColor",
    "glossiness",
    "roughness",
    "anisotropyLevel",
    "anisotropyAngle",
    "transmissive",
    "reflection",
    "refraction",
    "coatWeight",
    "coatOpacity",
    "coatColor",
    "coatRoughness",
    "coatIOR",
    "coatSpecularLevel",
    "coatNormal",
    "environment",
    "IOR",
    "dispersion",
    "translucency",
    "absorptionColor",
    "absorptionDistance",
    "scattering",
    "scatteringColor",
    "scatteringDistance",
    "scatteringDistanceScale",
    "scatteringRedShift",
    "scatteringRayleigh",
    "scattering0",
    "scattering1",
    "scattering2",
    "scattering3",
    "any",
    "metallic",
    "sheenOpacity",
    "sheenColor",
    "sheenRoughness",
    "panorama",
    "physicalSize",
    "UNKNOWN",
};
const char* const kColorSpaceCodeNames[] = {
    "Linear", "sRGB", "Passthru", "SNorm", "NormalXYZLeft", "NormalXYZRight", "UNKNOWN",
};
static_assert(sizeof(kUsageCodeNames) / sizeof(kUsageCodeNames[0]) == USAGE_UNKNOWN + 1);
static_assert(sizeof(kColorSpaceCodeNames) / sizeof(kColorSpaceCodeNames[0])
              == COLORSPACE_UNKNOWN + 1);
} // namespace

const char* usageCodeName(unsigned usage)
{
    return kUsageCodeNames[usage < USAGE_UNKNOWN ? usage : USAGE_UNKNOWN];
}

const char* colorSpaceCodeName(unsigned colorSpace)
{
    return kColorSpaceCodeNames[colorSpace < COLORSPACE_UNKNOWN ? colorSpace : COLORSPACE_UNKNOWN];
}

unsigned defaultColorSpaceCode(unsigned usage, bool linear)
{
    switch (usage) {
    case USAGE_DIFFUSE:
    case USAGE_BASE_COLOR:
    case USAGE_EMISSIVE:
    case USAGE_SPECULAR:
    case USAGE_TRANSMISSIVE:
    case USAGE_COAT_COLOR:
        return linear ? COLORSPACE_LINEAR : COLORSPACE_SRGB;
    case USAGE_NORMAL:
    case USAGE_COAT_NORMAL:
        return COLORSPACE_NORMALXYZRIGHT;
    case USAGE_HEIGHT:
    case USAGE_DISPLACEMENT:
        return linear ? COLORSPACE_PASSTHRU : COLORSPACE_SNORM;
    default:
        return COLORSPACE_PASSTHRU;
    }
}

} // namespace Ptv::MVXData::Desc
