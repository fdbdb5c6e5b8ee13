#pragma once

#include <string>
#include <vector>

#include <QObject>

#include "core/Singleton.h"

namespace Ptv::MVXData::Desc {

/// The vocabulary of output usages: the process-wide list of usage names
/// (what an output image means in a material), the colour-space names, and
/// the rules giving a usage its default colour space and channel type.
/// Created on first request and kept until the process ends.
class OutputUsage : public QObject, public Ptv::Core::Singleton<OutputUsage>
{
    Q_OBJECT

    friend class Ptv::Core::Singleton<OutputUsage>;

public:
    /// Usage kind: the usage list with "IOR" (27) and "any" (33) inserted.
    enum UsageKind : int {
        DIFFUSE = 0,
        BASE_COLOR = 1,
        OPACITY = 2,
        EMISSIVE = 3,
        AMBIENT = 4,
        AMBIENT_OCCLUSION = 5,
        MASK = 6,
        NORMAL = 7,
        BUMP = 8,
        HEIGHT = 9,
        DISPLACEMENT = 10,
        SPECULAR = 11,
        SPECULAR_LEVEL = 12,
        SPECULAR_COLOR = 13,
        GLOSSINESS = 14,
        ROUGHNESS = 15,
        ANISOTROPY_LEVEL = 16,
        ANISOTROPY_ANGLE = 17,
        TRANSMISSIVE = 18,
        REFLECTION = 19,
        REFRACTION = 20,
        COAT_WEIGHT = 21,
        COAT_SPECULAR_LEVEL = 22,
        COAT_COLOR = 23,
        COAT_ROUGHNESS = 24,
        COAT_NORMAL = 25,
        ENVIRONMENT = 26,
        IOR = 27,
        SCATTERING = 28,
        SCATTERING0 = 29,
        SCATTERING1 = 30,
        SCATTERING2 = 31,
        SCATTERING3 = 32,
        ANY = 33,
        METALLIC = 34,
        PANORAMA = 35,
        PHYSICAL_SIZE = 36,
        EMISSIVE_INTENSITY = 37,
        HEIGHT_SCALE = 38,
        HEIGHT_LEVEL = 39,
        SPECULAR_EDGE_COLOR = 40,
        COAT_OPACITY = 41,
        COAT_IOR = 42,
        DISPERSION = 43,
        TRANSLUCENCY = 44,
        ABSORPTION_COLOR = 45,
        ABSORPTION_DISTANCE = 46,
        SCATTERING_COLOR = 47,
        SCATTERING_DISTANCE = 48,
        SCATTERING_DISTANCE_SCALE = 49,
        SCATTERING_RED_SHIFT = 50,
        SCATTERING_RAYLEIGH = 51,
        SHEEN_OPACITY = 52,
        SHEEN_COLOR = 53,
        SHEEN_ROUGHNESS = 54,
    };

    ~OutputUsage() override;

    /// "diffuse".
    const std::string& getDefaultUsage() const;
    const std::vector<std::string>& getUsageNames() const;
    /// The name at `index`; the empty string when the index is past the end.
    const std::string& getUsageName(unsigned index) const;
    bool hasUsage(const std::string& name) const;
    /// Stores the position of `name` in `index` and answers true; false
    /// (index untouched) when the list does not hold it.
    bool findUsage(const std::string& name, int& index) const;
    /// Appends `name` (duplicates allowed) and emits `entryAdded`.
    void addEntry(const std::string& name);

    /// The colour-space names: "sRGB", "Linear", "Passthru", "SNorm",
    /// "NormalXYZLeft", "NormalXYZRight " (with a trailing blank). Built on
    /// the first call, released at exit.
    static const std::vector<std::string>& colorSpaceNames();
    /// Entry `index` of `table`; "Passthru" for an index outside 0 to 5.
    static const std::string& colorSpaceName(const std::vector<std::string>& table, int index);
    /// "Passthru".
    static const std::string& fallbackColorSpace(const std::vector<std::string>& table);
    /// Default colour space of a usage name; "Passthru" for a name that is
    /// not a usage.
    static const std::string& defaultColorSpace(const std::vector<std::string>& table,
                                                const std::string& usage, bool linear);
    /// Default colour space of a usage kind; "Passthru" outside 0 to 54.
    static const std::string& defaultColorSpaceForKind(const std::vector<std::string>& table,
                                                       int kind, bool linear);
    /// The usage code (`UsageCode`) of a kind; 55 outside 0 to 54.
    static int toUsageCode(int kind);
    /// Type of a usage's image: GRAYSCALE (2), COLOR (1), or 0 for "any".
    static int channelType(int kind);
    /// The colour-space code (`ColorSpaceCode`) of a table index: 0 and 1
    /// swapped, 2 to 5 unchanged, 6 for anything else.
    static int toColorSpaceCode(int tableIndex);

Q_SIGNALS:
    void entryAdded(std::string value);

private:
    OutputUsage();

    std::vector<std::string> m_names;
};

} // namespace Ptv::MVXData::Desc
