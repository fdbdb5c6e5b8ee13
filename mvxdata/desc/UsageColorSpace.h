#pragma once

namespace Ptv::MVXData::Desc {

/// Usage of a graph output or input image, numbered for the colour-space
/// defaults; 55 stands for no usage.
enum UsageCode : unsigned {
    USAGE_DIFFUSE = 0,
    USAGE_BASE_COLOR = 1,
    USAGE_OPACITY = 2,
    USAGE_EMISSIVE = 3,
    USAGE_EMISSIVE_INTENSITY = 4,
    USAGE_AMBIENT = 5,
    USAGE_AMBIENT_OCCLUSION = 6,
    USAGE_MASK = 7,
    USAGE_NORMAL = 8,
    USAGE_BUMP = 9,
    USAGE_HEIGHT = 10,
    USAGE_HEIGHT_SCALE = 11,
    USAGE_HEIGHT_LEVEL = 12,
    USAGE_DISPLACEMENT = 13,
    USAGE_SPECULAR = 14,
    USAGE_SPECULAR_LEVEL = 15,
    USAGE_SPECULAR_EDGE_COLOR = 16,
    USAGE_SPECULAR_COLOR = 17,
    USAGE_GLOSSINESS = 18,
    USAGE_ROUGHNESS = 19,
    USAGE_ANISOTROPY_LEVEL = 20,
    USAGE_ANISOTROPY_ANGLE = 21,
    USAGE_TRANSMISSIVE = 22,
    USAGE_REFLECTION = 23,
    USAGE_REFRACTION = 24,
    USAGE_COAT_WEIGHT = 25,
    USAGE_COAT_OPACITY = 26,
    USAGE_COAT_COLOR = 27,
    USAGE_COAT_ROUGHNESS = 28,
    USAGE_COAT_IOR = 29,
    USAGE_COAT_SPECULAR_LEVEL = 30,
    USAGE_COAT_NORMAL = 31,
    USAGE_ENVIRONMENT = 32,
    USAGE_IOR = 33,
    USAGE_DISPERSION = 34,
    USAGE_TRANSLUCENCY = 35,
    USAGE_ABSORPTION_COLOR = 36,
    USAGE_ABSORPTION_DISTANCE = 37,
    USAGE_SCATTERING = 38,
    USAGE_SCATTERING_COLOR = 39,
    USAGE_SCATTERING_DISTANCE = 40,
    USAGE_SCATTERING_DISTANCE_SCALE = 41,
    USAGE_SCATTERING_RED_SHIFT = 42,
    USAGE_SCATTERING_RAYLEIGH = 43,
    USAGE_SCATTERING0 = 44,
    USAGE_SCATTERING1 = 45,
    USAGE_SCATTERING2 = 46,
    USAGE_SCATTERING3 = 47,
    USAGE_ANY = 48,
    USAGE_METALLIC = 49,
    USAGE_SHEEN_OPACITY = 50,
    USAGE_SHEEN_COLOR = 51,
    USAGE_SHEEN_ROUGHNESS = 52,
    USAGE_PANORAMA = 53,
    USAGE_PHYSICAL_SIZE = 54,
    USAGE_UNKNOWN = 55,
};

/// Colour space of a usage; 6 stands for none.
enum ColorSpaceCode : unsigned {
    COLORSPACE_LINEAR = 0,
    COLORSPACE_SRGB = 1,
    COLORSPACE_PASSTHRU = 2,
    COLORSPACE_SNORM = 3,
    COLORSPACE_NORMALXYZLEFT = 4,
    COLORSPACE_NORMALXYZRIGHT = 5,
    COLORSPACE_UNKNOWN = 6,
};

/// Name of a usage code ("diffuse" ... "physicalSize"); "UNKNOWN" for 55
/// and every larger value.
const char* usageCodeName(unsigned usage);

/// Name of a colour-space code ("Linear", "sRGB", "Passthru", "SNorm",
/// "NormalXYZLeft", "NormalXYZRight"); "UNKNOWN" for 6 and above.
const char* colorSpaceCodeName(unsigned colorSpace);

/// Default colour space of a usage: the colour usages (diffuse, baseColor,
/// emissive, specular, transmissive, coatColor) are sRGB, or Linear with
/// `linear`; the normal usages (normal, coatNormal) are NormalXYZRight;
/// height and displacement are SNorm, or Passthru with `linear`; every
/// other usage, and every value above 54, is Passthru.
unsigned defaultColorSpaceCode(unsigned usage, bool linear);

} // namespace Ptv::MVXData::Desc
