/*
 * Keeps a growable list of usage names and derives a default colour space and a channel type from
 * a usage. A name is resolved to its list position, the position is passed on as a kind, the kind
 * becomes a usage code, and the resulting colour-space code selects an entry of the table the
 * caller supplies. The name list is the only instance state; the colour-space rules are static and
 * reach it through the singleton when they start from a name. Colour-space names come back as
 * references into the caller's table or the built-in one, so that table must outlive their use.
 */
#include "mvxdata/desc/OutputUsage.h"

#include <QMetaType>

#include "mvxdata/desc/UsageColorSpace.h"

namespace Ptv::MVXData::Desc {

namespace {
// Usage code of each usage kind: the code of the same name, except that
// "panorama" counts as "environment" and "sheenOpacity" as "opacity".
const UsageCode kUsageCodeOfKind[] = {
    USAGE_DIFFUSE,
    USAGE_BASE_COLOR,
    USAGE_OPACITY,
    USAGE_EMISSIVE,
    USAGE_AMBIENT,
    USAGE_AMBIENT_OCCLUSION,
    USAGE_MASK,
    USAGE_NORMAL,
    USAGE_BUMP,
    USAGE_HEIGHT,
    USAGE_DISPLACEMENT,
    USAGE_SPECULAR,
    USAGE_SPECULAR_LEVEL,
    USAGE_SPECULAR_COLOR,
    USAGE_GLOSSINESS,
    USAGE_ROUGHNESS,
    USAGE_ANISOTROPY_LEVEL,
    USAGE_ANISOTROPY_ANGLE,
    USAGE_TRANSMISSIVE,
    USAGE_REFLECTION,
    USAGE_REFRACTION,
    USAGE_COAT_WEIGHT,
    USAGE_COAT_SPECULAR_LEVEL,
    USAGE_COAT_COLOR,
    USAGE_COAT_ROUGHNESS,
    USAGE_COAT_NORMAL,
    USAGE_ENVIRONMENT,
    USAGE_IOR,
    USAGE_SCATTERING,
    USAGE_SCATTERING0,
    USAGE_SCATTERING1,
    USAGE_SCATTERING2,
    USAGE_SCATTERING3,
    USAGE_ANY,
    USAGE_METALLIC,
    USAGE_ENVIRONMENT,
    USAGE_PHYSICAL_SIZE,
    USAGE_EMISSIVE_INTENSITY,
    USAGE_HEIGHT_SCALE,
    USAGE_HEIGHT_LEVEL,
    USAGE_SPECULAR_EDGE_COLOR,
    USAGE_COAT_OPACITY,
    USAGE_COAT_IOR,
    USAGE_DISPERSION,
    USAGE_TRANSLUCENCY,
    USAGE_ABSORPTION_COLOR,
    USAGE_ABSORPTION_DISTANCE,
    USAGE_SCATTERING_COLOR,
    USAGE_SCATTERING_DISTANCE,
    USAGE_SCATTERING_DISTANCE_SCALE,
    USAGE_SCATTERING_RED_SHIFT,
    USAGE_SCATTERING_RAYLEIGH,
    USAGE_OPACITY,
    USAGE_SHEEN_COLOR,
    USAGE_SHEEN_ROUGHNESS,
};
// The kind checks below compare with the literal 54, so a new kind needs a row here, and this
// count and those bounds changed with it.
static_assert(sizeof(kUsageCodeOfKind) / sizeof(kUsageCodeOfKind[0]) == 55);

const std::string& emptyName()
{
    static const std::string empty;
    return empty;
}
} // namespace

OutputUsage::OutputUsage()
    : m_names{
        "diffuse",
        "baseColor",
        "opacity",
        "emissive",
        "ambient",
        "ambientOcclusion",
        "mask",
        "normal",
        "bump",
        "height",
        "displacement",
        "specular",
        "specularLevel",
        "specularColor",
        "glossiness",
        "roughness",
        "anisotropyLevel",
        "anisotropyAngle",
        "transmissive",
        "reflection",
        "refraction",
        "coatWeight",
        "coatSpecularLevel",
        "coatColor",
        "coatRoughness",
        "coatNormal",
        "environment",
        "scattering",
        "scattering0",
        "scattering1",
        "scattering2",
        "scattering3",
        "metallic",
        "panorama",
        "physicalSize",
        "emissiveIntensity",
        "heightScale",
        "heightLevel",
        "specularEdgeColor",
        "coatOpacity",
        "coatIOR",
        "dispersion",
        "translucency",
        "absorptionColor",
        "absorptionDistance",
        "scatteringColor",
        "scatteringDistance",
        "scatteringDistanceScale",
        "scatteringRedShift",
        "scatteringRayleigh",
        "sheenOpacity",
        "sheenColor",
        "sheenRoughness",
    }
{
    // Makes the type known to Qt under the spelling used in the entryAdded signal, which a queued
    // connection needs in order to copy the argument.
    qRegisterMetaType<std::string>("std::string");
}

OutputUsage::~OutputUsage() = default;

const std::string& OutputUsage::getDefaultUsage() const
{
    return m_names.front();
}

const std::vector<std::string>& OutputUsage::getUsageNames() const
{
    return m_names;
}

const std::string& OutputUsage::getUsageName(unsigned index) const
{
    return index < m_names.size() ? m_names[index] : emptyName();
}

bool OutputUsage::hasUsage(const std::string& name) const
{
    for (const std::string& usage : m_names) {
        if (usage == name)
            return true;
    }
    return false;
}

bool OutputUsage::findUsage(const std::string& name, int& index) const
{
    // The scan stops at the first match, so a duplicate appended by addEntry does not change the
    // position reported for its name.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void OutputUsage::addEntry(const std::string& name)
{
    // Appending may reallocate the list and invalidate references handed out by getDefaultUsage
    // and getUsageName. The signal follows the append, so a directly connected slot already finds
    // the new name.
    m_names.push_back(name);
    Q_EMIT entryAdded(name);
}

const std::vector<std::string>& OutputUsage::colorSpaceNames()
{
    // The trailing blank of the last name is part of the string, so an exact comparison must
    // include it.
    static const std::vector<std::string> names{
        "sRGB", "Linear", "Passthru", "SNorm", "NormalXYZLeft", "NormalXYZRight ",
    };
    return names;
}

const std::string& OutputUsage::colorSpaceName(const std::vector<std::string>& table, int index)
{
    // The cast folds the lower bound into the upper one: -1 becomes the largest unsigned value and
    // fails the test. The size check covers tables shorter than six: index 4 with a three-entry
    // table gives that table's entry 2.
    const auto position = static_cast<unsigned>(index);
    if (position <= 5 && position < table.size())
        return table[position];
    return fallbackColorSpace(table);
}

const std::string& OutputUsage::fallbackColorSpace(const std::vector<std::string>& table)
{
    // A table with fewer than three entries has no position 2, so the built-in name is returned
    // instead.
    if (table.size() > 2)
        return table[2];
    return colorSpaceNames()[2];
}

const std::string& OutputUsage::defaultColorSpace(const std::vector<std::string>& table,
                                                  const std::string& usage, bool linear)
{
    int index = 0;
    if (!Ptv::Core::Singleton<OutputUsage>::instance()->findUsage(usage, index))
        return fallbackColorSpace(table);
    // The list position is taken as the kind: both numberings agree up to
    // "environment", where every usage with a colour space of its own sits.
    return defaultColorSpaceForKind(table, index, linear);
}

const std::string& OutputUsage::defaultColorSpaceForKind(const std::vector<std::string>& table,
                                                         int kind, bool linear)
{
    if (static_cast<unsigned>(kind) > 54)
        return fallbackColorSpace(table);
    // The codes and the table positions number sRGB and Linear the other way round, so each code
    // is mapped explicitly rather than used as an index.
    switch (defaultColorSpaceCode(static_cast<unsigned>(toUsageCode(kind)), linear)) {
    case COLORSPACE_LINEAR: return colorSpaceName(table, 1);
    case COLORSPACE_SRGB: return colorSpaceName(table, 0);
    case COLORSPACE_SNORM: return colorSpaceName(table, 3);
    case COLORSPACE_NORMALXYZLEFT: return colorSpaceName(table, 4);
    case COLORSPACE_NORMALXYZRIGHT: return colorSpaceName(table, 5);
    default: return fallbackColorSpace(table);
    }
}

int OutputUsage::toUsageCode(int kind)
{
    if (static_cast<unsigned>(kind) > 54)
        return USAGE_UNKNOWN;
    return kUsageCodeOfKind[kind];
}

int OutputUsage::channelType(int kind)
{
    // Expects a kind, not a list position: "metallic" is kind 34 and gives 2, while its list
    // position, 32, is the kind SCATTERING3 and gives 1.
    switch (kind) {
    case ANY:
        return 0;
    case OPACITY:
    case AMBIENT:
    case AMBIENT_OCCLUSION:
    case MASK:
    case BUMP:
    case HEIGHT:
    case DISPLACEMENT:
    case SPECULAR_LEVEL:
    case GLOSSINESS:
    case ROUGHNESS:
    case ANISOTROPY_LEVEL:
    case ANISOTROPY_ANGLE:
    case COAT_WEIGHT:
    case COAT_SPECULAR_LEVEL:
    case COAT_ROUGHNESS:
    case IOR:
    case SCATTERING:
    case METALLIC:
    case EMISSIVE_INTENSITY:
    case HEIGHT_SCALE:
    case HEIGHT_LEVEL:
    case COAT_OPACITY:
    case COAT_IOR:
    case DISPERSION:
    case TRANSLUCENCY:
    case ABSORPTION_DISTANCE:
    case SCATTERING_DISTANCE:
    case SCATTERING_RED_SHIFT:
    case SCATTERING_RAYLEIGH:
    case SHEEN_OPACITY:
    case SHEEN_ROUGHNESS:
        return 2;
    default:
        return 1;
    }
}

int OutputUsage::toColorSpaceCode(int tableIndex)
{
    switch (tableIndex) {
    case 0: return COLORSPACE_SRGB;
    case 1: return COLORSPACE_LINEAR;
    // From here on position and code coincide, so the index is returned as it is; reordering
    // either numbering would break this.
    case 2:
    case 3:
    case 4:
    case 5: return tableIndex;
    default: return COLORSPACE_UNKNOWN;
    }
}

} // namespace Ptv::MVXData::Desc
